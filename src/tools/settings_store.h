#pragma once

#include <QString>

#include "platform/atomic_file.h"
#include "platform/settings.h"

// Where the settings dialog reads and writes the program's plain settings.
namespace qg::tools {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual platform::QuillgateSettings load() const = 0;
    // Writes every value of settings; keys the program does not know stay as they were.
    virtual platform::FileWriteResult save(const platform::QuillgateSettings& settings) = 0;
};

// configFolder()/quillgate.conf, replaced whole on every save.
class ConfFileSettingsStore final : public SettingsStore {
public:
    platform::QuillgateSettings load() const override;
    platform::FileWriteResult save(const platform::QuillgateSettings& settings) override;

    static QString path();
};

// Why the settings cannot be used, as a message for the user; empty text when every value is valid. The
// home and search pages are empty or web addresses, the maker's site an http(s) address, each search host
// a host name with an optional ":port", the favorites folder an absolute path.
QString settingsProblem(const platform::QuillgateSettings& settings);

}  // namespace qg::tools
