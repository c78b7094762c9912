// Any bytes given to the .xlsx reader, two ways: as a whole package, and (for inputs that
// are no zip) as the XML of a worksheet and its shared strings, split at the first NUL
// byte, packed into a workbook here. The reader may refuse them, never crash; what it
// reads keeps its bounds, and every column becomes a record whose ring lists agree. The
// sheet XML also goes to the quick and the full sheet reader alone: where both read it,
// they read the same.
#include "exchange/formaterror.h"
#include "exchange/workbook.h"
#include "exchange/worksheetimport.h"
#include "exchange/xlsxreader.h"
#include "exchange/xlsxsheet.h"
#include "model/record.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

// Adds bytes under the given name as an entry stored without compression. It returns false if the
// entry cannot be added or its method cannot be set. zip_source_buffer with freep 0 points at the
// bytes without copying them, so they must outlive zip_close; here they are statics or arguments
// of packedWorkbook, which closes the archive before it returns.
bool addStored(zip_t *zip, const char *name, const QByteArray &bytes)
{
    zip_source_t *source =
        zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_OVERWRITE);
    // When zip_file_add fails, the source still belongs to the caller and is freed here; on
    // success the archive owns it.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    // Stored, not packed: the fuzzer's time goes to the reader.
    return zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
}

// Builds an .xlsx package in memory: a root relationship to xl/workbook.xml, one sheet "S" whose
// relationship "a" points at xl/s.xml, and shared strings at xl/t.xml. The given sheet and shared
// XML fill those two parts. If libzip fails at any step, the result is an empty array, which
// checkWorkbook still reads.
QByteArray packedWorkbook(const QByteArray &sheet, const QByteArray &shared)
{
    static const QByteArray rels =
        "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    static const QByteArray workbook =
        "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>";
    static const QByteArray workbookRels =
        "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" Target=\"s.xml\"/>"
        "<Relationship Id=\"b\" Type=\"x/sharedStrings\" Target=\"t.xml\"/></Relationships>";
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into a growable memory source; ZIP_TRUNCATE makes the archive start
    // empty.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    // If opening failed, the buffer was not taken over by an archive, so it is freed here.
    if (!zip) {
        if (buffer)
            zip_source_free(buffer);
        return {};
    }
    // The extra reference keeps the buffer alive through zip_close, which frees the archive and
    // drops its own reference. The bytes can then still be read out, and the zip_source_free at
    // the end drops this reference.
    zip_source_keep(buffer);
    const bool added = addStored(zip, "_rels/.rels", rels) &&
                       addStored(zip, "xl/workbook.xml", workbook) &&
                       addStored(zip, "xl/_rels/workbook.xml.rels", workbookRels) &&
                       addStored(zip, "xl/s.xml", sheet) && addStored(zip, "xl/t.xml", shared);
    QByteArray out;
    // zip_close writes the whole archive into the buffer. The buffer is then reopened and copied
    // out in 4096-byte chunks until zip_source_read returns 0 or a negative error.
    if (added && zip_close(zip) == 0 && zip_source_open(buffer) == 0) {
        char chunk[4096];
        for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
            out.append(chunk, qsizetype(got));
        zip_source_close(buffer);
    } else if (!added) {
        zip_discard(zip);
    }
    zip_source_free(buffer);
    return out;
}

// Reads bytes as a package and holds the result to the reader's bounds.
void checkWorkbook(const QByteArray &bytes)
{
    TWorkbookLimits limits;
    limits.maxPartBytes = 1024 * 1024;
    limits.maxCells = 100000;
    TWorkbook workbook;
    TFormatError error;
    // A refusal must come with an error and must leave no sheets behind.
    if (!ReadXlsxData(bytes, QStringLiteral("fuzz.xlsx"), workbook, &error)) {
        if (!error.isError() || !workbook.Sheets.empty())
            __builtin_trap();
        return;
    }
    for (const TWorkbookSheet &sheet : workbook.Sheets) {
        qint64 cells = 0;
        // Columns are 1-based. In each column the rows must strictly increase and stay within
        // rows() and XlsxMaxRows. Because previous starts at 0, a row of 0 or below traps as well.
        // For example, rows 1, 3, 3 trap at the second 3.
        for (int c = 1; c <= sheet.columns(); ++c) {
            int previous = 0;
            for (const TWorkbookSheet::Entry &e : sheet.column(c)) {
                if (e.row <= previous || e.row > sheet.rows() || e.row > XlsxMaxRows)
                    __builtin_trap();
                previous = e.row;
                ++cells;
            }
        }
        // The entries counted column by column must equal cellCount(), so no cell is missing from
        // the column lists and none is counted twice.
        if (cells != sheet.cellCount() || sheet.columns() > XlsxMaxColumns)
            __builtin_trap();
        // Every record built from the sheet's columns must have ring lists that agree.
        for (const auto &record : WorksheetRecords(sheet, {}))
            if (!record->DData()->listsConsistent())
                __builtin_trap();
    }
}

// True when two sheets hold the same cells. That means the same column count, row count and cell
// count, and in each column the same rows, kinds, texts and numbers, in the same order.
bool sameCells(const TWorkbookSheet &a, const TWorkbookSheet &b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows() || a.cellCount() != b.cellCount())
        return false;
    for (int c = 1; c <= a.columns(); ++c) {
        const auto &x = a.column(c);
        const auto &y = b.column(c);
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            const TCellValue u = a.value(x[i]);
            const TCellValue v = b.value(y[i]);
            // u.number != u.number is true only for NaN. So two NaNs count as equal, while a NaN
            // against any number counts as different.
            if (x[i].row != y[i].row || u.kind != v.kind || u.text != v.text ||
                (u.number != v.number && !(u.number != u.number && v.number != v.number)))
                return false;
        }
    }
    return true;
}

// Reads the same sheet XML twice, once in quick mode (last argument true) and once in full mode
// (false). Both use the shared strings {"a", empty} and a budget of 1000 each. A quick read that
// succeeds where the full one refuses is allowed. The reverse traps. When both succeed, they must
// leave the same remaining budget and the same cells.
void compareSheetReaders(const QByteArray &sheetXml)
{
    static const std::vector<QString> shared{QStringLiteral("a"), QString()};
    qint64 quickBudget = 1000;
    qint64 fullBudget = 1000;
    TWorkbookSheet quick;
    TWorkbookSheet full;
    QString message;
    const bool quickRead = ReadXlsxSheetXml(
        sheetXml, {QStringLiteral("s.xml"), &shared, false, &quickBudget}, quick, &message, true);
    const bool fullRead = ReadXlsxSheetXml(
        sheetXml, {QStringLiteral("s.xml"), &shared, false, &fullBudget}, full, &message, false);
    if (fullRead && !quickRead)
        __builtin_trap();
    if (quickRead && fullRead && (quickBudget != fullBudget || !sameCells(quick, full)))
        __builtin_trap();
}

} // namespace

// Input that starts with "PK", a zip's signature, is checked only as a package. Any other input is
// split at its first NUL: the part before becomes the sheet XML, the part after becomes the
// shared-strings XML. Without a NUL, all of it is sheet XML and the shared strings are empty. For
// example, "<x/>\0<s/>" gives the sheet "<x/>" and the shared strings "<s/>".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData wraps the fuzzer's buffer without copying it, so bytes is valid only during this
    // call.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("PK")) {
        checkWorkbook(bytes);
        return 0;
    }
    const qsizetype split = bytes.indexOf('\0');
    compareSheetReaders(bytes.left(split < 0 ? bytes.size() : split));
    checkWorkbook(packedWorkbook(bytes.left(split < 0 ? bytes.size() : split),
                                 split < 0 ? QByteArray() : bytes.mid(split + 1)));
    return 0;
}
