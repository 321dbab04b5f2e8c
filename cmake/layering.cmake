# Layering checked at configure time: a library that needs no window links neither Qt Widgets nor the web
# engine, directly or through any library it links. The libraries checked are those the logic-only build
# defines under src/; a compile of theirs that reaches for a widget header then also fails, since no
# library they link brings the widget headers.

# Libraries of the logic-only build that are windows on purpose: their tests run in the sanitizer build.
set(QG_WIDGET_LIBRARIES_OF_LOGIC_BUILD
    qg_platform_widgets  # Qt's message boxes and file dialogs behind the dialogs interface
    qg_favorites         # the favorites pane and the bookmark dialog
    qg_scanner           # the domain scanner's window
)

# What must stay out of a logic library's link closure.
set(QG_WINDOW_ONLY_LINK_PATTERN "^Qt6?::(Widgets|OpenGLWidgets|PrintSupport|WebEngine.*|WebChannel|Quick.*)$")

# Every target and library name that target links, directly or through other targets.
function(qg_link_closure target out_var)
    set(seen)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending item)
        if(item MATCHES "^::@")  # directory markers of target_link_libraries called from elsewhere
            continue()
        endif()
        if(item MATCHES "\\$<")
            # A generator expression: the target names inside it count ($<LINK_ONLY:...> and the like).
            string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" words "${item}")
            set(names)
            foreach(word IN LISTS words)
                if(TARGET "${word}")
                    list(APPEND names "${word}")
                endif()
            endforeach()
            list(APPEND pending ${names})
            continue()
        endif()
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${item}")
        if(NOT TARGET "${item}")
            continue()
        endif()
        get_target_property(aliased "${item}" ALIASED_TARGET)
        if(aliased)
            list(APPEND pending "${aliased}")
            continue()
        endif()
        get_target_property(imported "${item}" IMPORTED)
        get_target_property(type "${item}" TYPE)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links "${item}" LINK_LIBRARIES)
            if(links)
                list(APPEND pending ${links})
            endif()
        endif()
        get_target_property(interface_links "${item}" INTERFACE_LINK_LIBRARIES)
        if(interface_links)
            list(APPEND pending ${interface_links})
        endif()
    endwhile()
    list(REMOVE_ITEM seen "${target}")
    set(${out_var} "${seen}" PARENT_SCOPE)
endfunction()

# The targets defined in a folder and the folders below it whose TYPE matches type_regex.
function(qg_targets_below dir type_regex out_var)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    set(found)
    foreach(target IN LISTS targets)
        get_target_property(type "${target}" TYPE)
        if(type MATCHES "${type_regex}")
            list(APPEND found "${target}")
        endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        qg_targets_below("${subdir}" "${type_regex}" below)
        list(APPEND found ${below})
    endforeach()
    set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# Fails the configure step, naming each logic library and the window-only libraries it reaches.
function(qg_check_logic_layering)
    qg_targets_below("${PROJECT_SOURCE_DIR}/src" "_LIBRARY$" libraries)
    set(problems)
    foreach(library IN LISTS libraries)
        if(library IN_LIST QG_WIDGET_LIBRARIES_OF_LOGIC_BUILD)
            continue()
        endif()
        qg_link_closure("${library}" closure)
        set(reached)
        foreach(name IN LISTS closure)
            if(name MATCHES "${QG_WINDOW_ONLY_LINK_PATTERN}" OR name IN_LIST QG_WIDGET_LIBRARIES_OF_LOGIC_BUILD)
                list(APPEND reached "${name}")
            endif()
        endforeach()
        if(reached)
            list(JOIN reached ", " reached_text)
            string(APPEND problems "\n  ${library} links ${reached_text}")
        endif()
    endforeach()
    if(problems)
        message(FATAL_ERROR "Libraries of the logic-only build reach for widgets or the web engine:${problems}\n"
            "Move the widget code into a library of its own, or name the library in "
            "QG_WIDGET_LIBRARIES_OF_LOGIC_BUILD (cmake/layering.cmake) if its tests need windows.")
    endif()
endfunction()

# The logic-only build serves its tests: a library that no test or benchmark links is not built there.
function(qg_build_only_linked_libraries)
    qg_targets_below("${PROJECT_SOURCE_DIR}/src" "_LIBRARY$" libraries)
    set_target_properties(${libraries} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endfunction()
