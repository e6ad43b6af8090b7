// The FITS header text (one card a line) read for the application's keywords and the 31
// keywords of the image record.
#include "imagefile.h"
#include "images/fitsheader.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QString::fromStdString(qor::fuzz::inputFile(".fti", data, size));
    double v = 0;
    QString text;
    (void)qor::images::GetFitsNumericKeyword(path, QStringLiteral("QORCTRRA"), v, nullptr);
    (void)qor::images::GetFitsStringKeyword(path, QStringLiteral("DATE-OBS"), text, nullptr);
    qor::images::FitsImageInfo info;
    qor::images::ReadFitsImageInfoFromText(path, info);
    return 0;
}
