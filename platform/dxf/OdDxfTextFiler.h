// The text DXF filer: reads groups from a file held in memory and writes groups to a
// growing buffer. Reading tolerates what real files contain (spaces around group codes,
// CR LF or LF, either case of hex handles); the first fault found stops the reading
// with a message naming the line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/OdDbFiler.h"
#include "db/OdDbObject.h"
#include "db/OdDbXDataRead.h"

class OdDxfTextFiler : public OdDbDxfFiler {
public:
    explicit OdDxfTextFiler(OdDbDatabase* db) : m_db(db) {}
    OdResult filerStatus() const final { return m_status; }
    void setFilerStatus(OdResult r) final;
    OdDb::FilerType filerType() const final { return m_legacy ? OdDb::kBagFiler : OdDb::kFileFiler; }
    // Files before R13 have no subclass markers: the classes then read as from an entity
    // list, where markers may be missing.
    void setLegacy(bool v) { m_legacy = v; }
    bool legacy() const { return m_legacy; }
    OdDbDatabase* database() const final { return m_db; }
    void setDatabase(OdDbDatabase* db) { m_db = db; }

    // Reading. The text is borrowed and must outlive the filer.
    void setText(std::string_view text);
    int nextItem() final;
    void pushBackItem() final
    {
        if (m_haveCur) m_pushed = true;
    }
    bool atEOF() final;
    bool atEndOfObject() final;
    bool atSubclassData(const char* name) final;
    std::string rdString() final;
    bool rdBool() final { return rdInt32() != 0; }
    int8_t rdInt8() final { return static_cast<int8_t>(rdInt32()); }
    int16_t rdInt16() final { return static_cast<int16_t>(rdInt32()); }
    int32_t rdInt32() final { return static_cast<int32_t>(rdInt64()); }
    int64_t rdInt64() final;
    double rdDouble() final;
    double rdAngle() final;
    OdGePoint2d rdPoint2d() final;
    OdGePoint3d rdPoint3d() final;
    OdGeVector3d rdVector3d() final { return rdPoint3d().asVector(); }
    OdDbObjectId rdObjectId() final;
    OdDbHandle rdHandle() final;
    std::vector<uint8_t> rdBinaryChunk() final;
    OdResult readLevels(OdDbObject* obj, const std::vector<const OdDbFieldTable*>& levels) final;
    OdResult readXData(OdDbObject* obj) final;
    // The current value when rdString would give it unchanged (no carets, backslashes or bytes
    // above ASCII): false otherwise.
    bool plainValue(std::string_view& v) const
    {
        if (!m_haveCur) return false;
        for (char c : m_value)
            if (c == '^' || c == '\\' || static_cast<unsigned char>(c) >= 0x80) return false;
        v = m_value;
        return true;
    }

    // The raw value of the current group, and the line of its group code.
    std::string_view currentValue() const { return m_value; }
    int currentCode() const { return m_code; }
    int currentLine() const { return m_codeLine; }
    // The line of the current value (the line after its group code).
    int valueLine() const { return m_codeLine + 1; }
    int nextLine() const { return m_line; }
    // Reading position, to look ahead and come back.
    struct Mark {
        size_t pos;
        int line;
    };
    Mark mark() const;
    void reset(const Mark& m);
    // Inside one object's data: its end (the next group 0) reads as kEndOfFile.
    void setObjectMode(bool v) { m_objectMode = v; }
    // The text is a read-only mapping of a file: pages well behind the reading position are
    // given back as it goes (read again from the file when a mark returns to them), so that a
    // large drawing is never held twice.
    void setReleaseBehind(bool v) { m_release = v; }
    // Texts of files before AutoCAD 2007 are in the drawing's code page (Windows-1252 here).
    void setAnsiText(bool v) { m_ansi = v; }
    // The first fault: message with its line number.
    const std::string& errorMessage() const { return m_error; }
    void fail(OdResult r, const std::string& what, int line = -1);
    // A pointer group whose value is not a handle (some writers give a record's name there, or
    // nothing) reads as none and is kept here, for the reader to resolve or report.
    struct NamedPointer {
        int code;
        int line;
        std::string name; // the value as read, trimmed
    };
    std::vector<NamedPointer>& namedPointers() { return m_named; }

    // Writing.
    void wrSubclassMarker(const char* name) override { wrString(100, name); }
    void wrString(int code, const std::string& s) override;
    void wrBool(int code, bool v) override { wrInt16(code, v ? 1 : 0); }
    void wrInt8(int code, int8_t v) override { wrInt16(code, v); }
    void wrInt16(int code, int16_t v) override { wrInteger(code, v); }
    void wrInt32(int code, int32_t v) override { wrInteger(code, v); }
    void wrInt64(int code, int64_t v) override { wrInteger(code, v); }
    void wrDouble(int code, double v, int precision = -1) override;
    void wrAngle(int code, double radians, int precision = -1) override;
    void wrPoint2d(int code, const OdGePoint2d& p, int precision = -1) override;
    void wrPoint3d(int code, const OdGePoint3d& p, int precision = -1) override;
    void wrVector3d(int code, const OdGeVector3d& v, int precision = -1) override
    {
        wrPoint3d(code, OdGePoint3d(v.x, v.y, v.z), precision);
    }
    void wrObjectId(int code, const OdDbObjectId& id) override;
    void wrHandle(int code, const OdDbHandle& h) override;
    void wrBinaryChunk(int code, const uint8_t* data, uint32_t n) override;
    // A group whose value is written as given (section names, handles already in text).
    void wrRaw(int code, std::string_view value);
    // Texts written in Windows-1252, characters outside it as \U+XXXX (files before 2007).
    void setAnsiOutput(bool v) { m_ansiOut = v; }
    // DIMSTYLE records carry their handle in group 105.
    void setHandleCode(int c) { m_handleCode = c; }
    std::string& output() { return m_out; }

private:
    // A group comes from the batch split ahead; what the batch leaves (a line as writers do not
    // put it, the end of the text, a fault) from the general reading.
    inline bool readGroup();
    bool readGroupGeneral();
    inline int nextGroup();
    // The groups ahead are split a batch at a time, in one tight pass over the text.
    bool fillBatch();
    void releaseBehind();
    // A decimal as writers put it read at once; any other by the general parse.
    inline bool number(double& d);
    bool numberGeneral(double& d);
    bool integer(int64_t& v);
    // The current value as a handle; a pointer (not the object's own handle) given by name is
    // kept among the named pointers instead of failing. False when it gives no handle.
    bool rdHandleValue(bool pointer, uint64_t& v);
    void wrCode(int code);
    void wrInteger(int code, int64_t v);
    void wrPlainString(int code, const std::string& s);

    OdDbDatabase* m_db;
    OdResult m_status = eOk;
    std::string m_error;
    // Reading.
    std::string_view m_text;
    size_t m_pos = 0;
    size_t m_curStart = 0; // where the current group begins
    int m_line = 1;        // line of the next unread line
    int m_code = 0;
    int m_codeLine = 0;
    std::string_view m_value;
    bool m_haveCur = false;
    bool m_pushed = false;
    bool m_eof = false;
    bool m_ansi = false;
    bool m_objectMode = false;
    bool m_legacy = false;
    bool m_release = false;
    size_t m_releasedTo = 0;
    static constexpr size_t kNoWindow = SIZE_MAX / 2;
    // Groups split ahead of the reading: offsets from m_batchAt of the value (its CR left out)
    // and of the next group. Any move of the position drops them.
    struct Group {
        uint32_t value, len, next;
        int code;
    };
    static constexpr uint32_t kBatch = 128;
    Group m_batch[kBatch];
    size_t m_batchAt = 0;
    const char* m_batchText = nullptr; // the text at m_batchAt
    uint32_t m_batchNext = 0, m_batchEnd = 0;
    size_t m_handleAt = SIZE_MAX; // where the handle last read begins, and its value
    uint64_t m_handleValue = 0;
    std::vector<NamedPointer> m_named;
    OdDbXDataAppCache m_apps;
    // Writing.
    std::string m_out;
    int m_handleCode = 5;
    bool m_ansiOut = false;
};

// Text conversions of the reader.
std::string odDxfAnsiToUtf8(std::string_view s);
// A value as a message shows it: control characters as '?', cut at 40 bytes.
std::string odDxfShownValue(std::string_view s);
// The message for a handle above the largest a database holds.
std::string odDxfTooLargeHandle(std::string_view value);
// Control characters are carried as ^X (caret as "^ "), as AutoCAD does.
std::string odDxfDecodeCaret(std::string_view s);
