// The recent import sources vur.ref: read, one source added (rewriting the file), read again.
#include "fuzzsupport.h"

#include "elements/recentsources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QString::fromStdString(qor::fuzz::writeInput("vur.ref", data, size));
    (void)qor::elements::ReadRecentSources(path);
    qor::elements::AddRecentSource(path, QStringLiteral("CURL"), QStringLiteral("http://127.0.0.1/x"), 1);
    (void)qor::elements::RecentSourcesOfType(path, 5, QStringLiteral("https://h"));
    return 0;
}
