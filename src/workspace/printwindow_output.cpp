// The print window's output: the printer, SVG and PDF files, the clipboard, the fonts.
#include "workspace/printwindow.h"

#include "base/questions.h"
#include "model/globals.h"
#include "widgets/clipboardpicture.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSvgGenerator>

namespace {

// The graph alone, at the page's corner, for files and the clipboard.
TPrintGraph graphAlone(const TPrintGraph &graph)
{
    TPrintGraph alone = graph;
    alone.fx = 0;
    alone.fy = 0;
    return alone;
}

bool writeGraphSvg(QIODevice *device, TPrintGraph &graph, const TPrintGraphContent &content)
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    const QSize size = graph.pixelSize();
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(PaperDpi);
    svg.setTitle(QStringLiteral("DORVA5 graph"));
    QPainter painter(&svg);
    if (!painter.isActive())
        return false;
    graph.render(painter, content);
    return painter.end();
}

bool writeGraphPdf(QIODevice *device, TPrintGraph &graph, const TPrintGraphContent &content)
{
    QPdfWriter pdf(device);
    constexpr int kResolution = 1200;
    pdf.setResolution(kResolution);
    pdf.setCreator(QStringLiteral("DORVA5"));
    pdf.setTitle(QStringLiteral("DORVA5 graph"));
    const QRectF mm = graph.pageRectMm();
    pdf.setPageLayout(QPageLayout(QPageSize(mm.size(), QPageSize::Millimeter),
                                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&pdf);
    if (!painter.isActive())
        return false;
    graph.paintOnPage(painter, kResolution, kResolution, content);
    return painter.end();
}

} // namespace

bool TF_PrintEx::A_PrintExecute()
{
    TDialogCaller caller(this);
    PrintingNow = true;
    const auto done = qScopeGuard([this] {
        PrintingNow = false;
        RefreshPreview();
    });
    if (SelectedPrinter < 0) {
        // Nothing to print on: the page goes into a PDF file.
        TFileDialogRequest request;
        request.caption = QStringLiteral("Print to PDF file");
        request.start = QDir(Globals().DataFolderPath).filePath(QStringLiteral("Print.pdf"));
        request.filter = QStringLiteral("PDF files (*.pdf)");
        request.defaultSuffix = QStringLiteral("pdf");
        const QString path = FileDialogs().saveFile(this, request);
        if (path.isEmpty())
            return false;
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(path);
    } else if (!RunPrintDialog || !RunPrintDialog(m_printer.get())) {
        return false;
    }
    // A printer that makes copies itself gets the page once; another gets it as often as
    // the dialog asked, and a file holds the page once.
    const bool native = m_printer->outputFormat() == QPrinter::NativeFormat;
    const int copies =
        native && !m_printer->supportsMultipleCopies() ? std::max(1, m_printer->copyCount()) : 1;
    QPainter painter(m_printer.get());
    if (!painter.isActive()) {
        Questions().error(QStringLiteral("The page could not be printed."));
        return false;
    }
    const double dpi = m_printer->resolution();
    const TPrintGraphContent what = content();
    for (int i = 0; i < copies; ++i) {
        if (i > 0)
            m_printer->newPage();
        PrintGraph.paintOnPage(painter, dpi, dpi, what);
    }
    painter.end();
    if (native) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        SelectedPrinter = int(names.indexOf(m_printer->printerName()));
    }
    return true;
}

bool TF_PrintEx::SaveGraphToFile(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    PrintingNow = true;
    TPrintGraphContent what = content();
    PrintingNow = false;
    TPrintGraph graph = graphAlone(PrintGraph);
    const bool pdf = QFileInfo(fileName).suffix().compare(QLatin1String("pdf"),
                                                          Qt::CaseInsensitive) == 0;
    const bool written =
        pdf ? writeGraphPdf(&file, graph, what) : writeGraphSvg(&file, graph, what);
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TF_PrintEx::A_SaveGraphExecute()
{
    TDialogCaller caller(this);
    TFileDialogRequest request;
    request.caption = QStringLiteral("Export Graph");
    request.start = Globals().DataFolderPath;
    request.filter = QStringLiteral("SVG files (*.svg);;PDF files (*.pdf)");
    request.defaultSuffix = QStringLiteral("svg");
    request.confirmOverwrite = true;
    const QString path = AskSaveFileOfType(this, request).path;
    if (path.isEmpty())
        return;
    if (!SaveGraphToFile(path))
        Questions().error(QStringLiteral("Could not write the file ") + path);
}

void TF_PrintEx::A_CopyGraphExecute()
{
    PrintingNow = true;
    const TPrintGraphContent what = content();
    PrintingNow = false;
    TPrintGraph graph = graphAlone(PrintGraph);
    QByteArray svg;
    QBuffer svgBuffer(&svg);
    svgBuffer.open(QIODevice::WriteOnly);
    if (!writeGraphSvg(&svgBuffer, graph, what))
        return;
    // The picture at twice the graph's pixels, sharp enough for documents.
    constexpr int kScale = 2;
    QImage image(graph.pixelSize() * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        graph.render(painter, what);
    }
    SetClipboardPicture(image, svg);
}

void TF_PrintEx::chooseFont(bool coordinateSystem)
{
    QString &name = coordinateSystem ? Settings.csFontName : Settings.fontName;
    int &size = coordinateSystem ? Settings.csFontSize : Settings.fontSize;
    QFont font(name);
    font.setPointSize(std::max(1, size));
    TDialogCaller caller(this);
    if (!RunFontDialog || !RunFontDialog(font))
        return;
    name = font.family();
    size = std::max(1, font.pointSize());
    followRecords(); // the labels take another room
    RefreshPreview();
}
