# Precompiled headers: the Qt Core headers nearly every file includes, compiled once for qg_common and
# reused by the other libraries and programs under src/; GoogleTest and the same Qt headers, compiled once
# for qg_testmain and reused by the test programs. Reusing is sound within one tree: the flags are the same,
# and a target may define macros beyond those of the header's owner (the Qt module macros), not fewer.

option(QG_PRECOMPILED_HEADERS "Precompile the Qt and GoogleTest headers shared by most files" ON)

set(QG_PRECOMPILED_QT_HEADERS <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString>
    <QStringList> <QTimer> <QUrl>)

# What is compiled: libraries with sources, programs.
set(QG_COMPILED_TARGET_TYPES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")

# The libraries and programs under src/ reuse qg_common's header.
function(qg_precompile_src_headers)
    if(NOT QG_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(qg_common PRIVATE ${QG_PRECOMPILED_QT_HEADERS})
    qg_targets_below("${PROJECT_SOURCE_DIR}/src" "${QG_COMPILED_TARGET_TYPES}" targets)
    list(REMOVE_ITEM targets qg_common)
    foreach(target IN LISTS targets)
        target_precompile_headers(${target} REUSE_FROM qg_common)
    endforeach()
endfunction()

# The test programs and the test libraries that bring GoogleTest and the widgets reuse qg_testmain's
# header; the others (the fake page) qg_common's, except under the sanitizers.
function(qg_precompile_test_headers)
    if(NOT QG_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(qg_testmain PRIVATE <gtest/gtest.h> ${QG_PRECOMPILED_QT_HEADERS} <QTemporaryDir>)
    qg_targets_below("${PROJECT_SOURCE_DIR}/tests" "${QG_COMPILED_TARGET_TYPES}" targets)
    list(REMOVE_ITEM targets qg_testmain)
    foreach(target IN LISTS targets)
        qg_link_closure(${target} closure)
        if(target STREQUAL "qg_testsupport" OR "qg_testsupport" IN_LIST closure OR "qg_testmain" IN_LIST closure)
            set(owner qg_testmain)
        elseif(QG_SANITIZE)
            continue()  # the tests' code is compiled at -O0 there, qg_common's header at -O1
        else()
            set(owner qg_common)
        endif()
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endforeach()
endfunction()

# Meta-object code only for the targets that declare Qt classes: a target without any still gets a
# dependency scan and an (empty) mocs_compilation.cpp to compile, which costs as much as loading the
# precompiled header. A source counts with the header of the same name beside it.
function(qg_automoc_only_where_needed)
    qg_targets_below("${PROJECT_SOURCE_DIR}/src" "${QG_COMPILED_TARGET_TYPES}" targets)
    qg_targets_below("${PROJECT_SOURCE_DIR}/tests" "${QG_COMPILED_TARGET_TYPES}" test_targets)
    list(APPEND targets ${test_targets})
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(NOT automoc)
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(needs_moc FALSE)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
            cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
            foreach(file IN ITEMS "${path}" "${header}")
                if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
                    file(STRINGS "${file}" declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|\\.moc\"|moc_[A-Za-z0-9_]*\\.cpp\"")
                    if(declarations)
                        set(needs_moc TRUE)
                        break()
                    endif()
                endif()
            endforeach()
            if(needs_moc)
                break()
            endif()
        endforeach()
        if(NOT needs_moc)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        endif()
    endforeach()
endfunction()

# Unity builds: the sources of each library and program compiled eight to a file, so that the Qt headers are
# read and their inline code compiled once for eight sources (eight files of the shell compile in about 40% of
# their time apart). Sources that include the X11 headers, whose macros (None, Bool, Status) break Qt's
# headers read after them, are compiled alone. Off, a changed source recompiles alone: quicker while editing.
option(QG_UNITY_BUILD "Compile the sources of each library and program together, eight to a file" ON)

function(qg_unity_build)
    if(NOT QG_UNITY_BUILD)
        return()
    endif()
    qg_targets_below("${PROJECT_SOURCE_DIR}" "${QG_COMPILED_TARGET_TYPES}" targets)
    foreach(target IN LISTS targets)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
            if(path MATCHES "\\.(cpp|cc|c)$" AND EXISTS "${path}")
                file(STRINGS "${path}" x11_includes REGEX "#include <(X11|xcb)/")
                if(x11_includes)
                    set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()
