#include "storage/rtfdocument.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// A note of about 2 MB as a laboratory writes it: 10,000 paragraphs of a line each with a
// word in bold, a heading centred now and then, and three photographs' worth of PNG
// pictures (noise, which PNG cannot squeeze).
QByteArray bigNote()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                     "{\\colortbl;\\red192\\green0\\blue0;}\r\n";
    QRandomGenerator random(4711);
    for (int p = 0; p < 3; ++p) {
        QImage image(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random.generate() | 0xFF000000u);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        rtf += "{\\pict\\pngblip\\picwgoal3840\\pichgoal3840\r\n" + png.toHex() + "}\\par\r\n";
    }
    for (int i = 0; i < 10000; ++i) {
        if (i % 50 == 0)
            rtf += "\\pard\\qc\\f0\\fs28{\\cf1 Site " + QByteArray::number(i / 50) +
                   "}\\par\\pard\\f0\\fs20\r\n";
        rtf += "Sample " + QByteArray::number(i) +
               " was measured twice; the {\\b second} series agrees with the first, "
               "Gr\\'fcnholz \\u8364? tab\\tab end.\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

} // namespace

// A large note with pictures read into a document, as the notes editor shows it.
static void BM_RtfRead(benchmark::State &state)
{
    const QByteArray rtf = bigNote();
    for (auto _ : state) {
        QTextDocument doc;
        RtfToDocument(rtf, doc);
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.counters["note_bytes"] = double(rtf.size());
    state.counters["paragraphs"] = 10203;
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

// The same document written back as RTF.
static void BM_RtfWrite(benchmark::State &state)
{
    QTextDocument doc;
    RtfToDocument(bigNote(), doc);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = DocumentToRtf(doc);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.counters["note_bytes"] = double(bytes);
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);
