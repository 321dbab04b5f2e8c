#pragma once

#include <QString>

#include "platform/atomic_file.h"
#include "scanner/scan_runner.h"

// How the scanner asks, as kept in domain-scanner.conf beside the registrar's host:
// [query] method=page|rdap, parallel=N (1-16), per_second=N (0: no limit); [rdap] bootstrap=<path> (the
// copy shipped with the program when empty), ca_file=<path> (a certificate authority trusted besides the
// system's).
namespace qg::scanner {

struct ScanSettings {
    QueryMethod method = QueryMethod::Page;
    int parallel = 0;  // 0: not set, the method's own (1 for the page, 4 for RDAP)
    int perSecond = 0;
    QString rdapBootstrap;
    QString rdapCaFile;

    // The requests at once the scan uses.
    int effectiveParallel() const;

    static QString path();
    static ScanSettings load();
    // Writes these keys; the others of the file (the registrar's host, keys of later versions) stay.
    platform::FileWriteResult save() const;
};

}  // namespace qg::scanner
