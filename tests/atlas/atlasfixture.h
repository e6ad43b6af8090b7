/*
 * Sets up an AtlasFiles on temporary folders, with its settings in params and its messages
 * recorded in sink instead of shown. The helpers write files into hour folders, a test then calls
 * files, and boxes() gives back the texts of the messages. The constructor chooses the PIC
 * edition; a test that changes Bt_format must call SetAtlasImageFormat again before it goes on.
 */
#pragma once
// A small atlas written by the tests: hour folders under a temporary BT_images_path, PIC
// images made through the image library, INF texts and a GIF edition with its index.
#include "atlas/atlasfiles.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "voz/voz.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace qor::test::atlas {

// The order of the members matters: messages is built from texts and sink, so these come first and
// are destroyed after it.
struct AtlasFixture {
    QTemporaryDir root, work;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    std::unique_ptr<qor::atlas::AtlasFiles> files;

    AtlasFixture()
    {
        params.set(core::StrKey::BT_images_path, root.path());
        params.set(core::IntKey::Bt_format, 1);
        files = std::make_unique<qor::atlas::AtlasFiles>(params, messages, work.path(), 15, 15);
        files->SetAtlasImageFormat();
    }
    // Creates the folder on demand, so merely asking for the path makes it exist; hour 5 gives
    // 05H.
    QString folder(int hour) const
    {
        const QString f = root.filePath(QStringLiteral("%1H").arg(hour, 2, 10, QLatin1Char('0')));
        QDir().mkpath(f);
        return f;
    }
    // A gradient image with a bright square at (40..50, 10..20) (PIC rows, bottom first).
    static std::vector<std::int16_t> pixels(int w, int h)
    {
        // Rows follow one another, each w long. Outside the square pixel (3, 0) is 100 + 20 * 3 +
        // 0 = 160; an 8 x 8 picture is too small to contain the square.
        std::vector<std::int16_t> p(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                    std::int16_t(x >= 40 && x <= 50 && y >= 10 && y <= 20 ? 30000 : 100 + 20 * x + y);
        return p;
    }
    void writePic(int hour, const QString &name, int w = 64, int h = 48, int variant = 1, int low = 100,
                  int high = 3000)
    {
        voz::PixelImageInfo info;
        info.FileName = QFile::encodeName(QDir(folder(hour)).filePath(name)).toStdString();
        info.Width = std::int16_t(w);
        info.Height = std::int16_t(h);
        info.LowThreshold = std::int16_t(low);
        info.HighThreshold = std::int16_t(high);
        const std::vector<std::int16_t> p = pixels(w, h);
        // Variant 0 has a writer of its own; the others are passed on to the compressing one.
        if (variant == 0)
            voz::writepic(info, p.data(), voz::Durability::Scratch);
        else
            voz::WriteCps(info, p.data(), variant, voz::Durability::Scratch);
    }
    // Writes the bytes unchanged and replaces an existing file, so it also serves for damaged
    // pictures.
    void writeText(int hour, const QString &name, const QByteArray &text)
    {
        QFile f(QDir(folder(hour)).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    void writeGif(int hour, const QString &name, int w = 80, int h = 60)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(20, 20, 40));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                img.setPixel(x, y, qRgb(250, 250, 250)); // the top-left corner
        img.save(QDir(folder(hour)).filePath(name), "PNG"); // read by content, whatever the name
    }
    // Oldest first, with what earlier steps left unless sink.clear() was called.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << b.text;
        return out;
    }
};

} // namespace qor::test::atlas
