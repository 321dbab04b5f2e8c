#pragma once

#include <QString>

// The programs read and write every file of theirs in GBK (GB18030 for characters GBK lacks), through
// QStringEncoder and QStringDecoder by name. Those codecs come from ICU: a Qt built without it has none,
// and every file would silently come out empty. Both programs check at start-up and refuse to run.
namespace qg::platform {

class Dialogs;

// Whether Qt can convert text to and from the named code page.
bool codecAvailable(const char* name);

// Whether the program's GBK text works here: the codec exists and gives a known text its known bytes,
// two-byte and four-byte, and reads them back.
bool gbkTextAvailable();

// What the user is told when it does not.
QString missingCodecsMessage();

// At start-up: when GBK text does not work, shows missingCodecsMessage() as a critical message and returns
// false; the program must then end with a non-zero exit code.
bool confirmGbkTextAvailable(Dialogs& dialogs, bool available = gbkTextAvailable());

}  // namespace qg::platform
