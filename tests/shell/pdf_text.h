#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

// Reads back what a PDF file says, for tests of printing: the text of its pages (through the fonts'
// ToUnicode maps, white space left out, as the producer may place words apart instead of printing spaces)
// and the size of each page. Enough for the PDF files of the web engine; not a general PDF reader.
namespace qg::testing {

struct PdfText {
    QString text;             // the characters shown, in the order of the content streams, no white space
    QList<QSizeF> pageSizes;  // MediaBox width and height of each page, in points
};

PdfText readPdfText(const QByteArray& pdf);

}  // namespace qg::testing
