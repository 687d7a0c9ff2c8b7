// CTEXT_TABLE: reads a code page 932 text table whole and answers lookups by line and field.
// Lines end at LF or CR LF (a lone CR is an ordinary byte); fields are split at one separator
// byte, never between a lead byte and its trail byte. Kept lines are numbered 0, 1, 2, ... in
// file order after the dropped ones are left out.
#pragma once
#include <cstdint>

class CLIST;

enum : uint32_t {
    TEXT_DROP_EMPTY = 1,        // no record for empty lines
    TEXT_DROP_COMMENTS = 2,     // no record for lines whose first two bytes are "//"
    TEXT_SKIP_BLANKS = 0x1000,  // GetString: skip leading blanks of the result
    TEXT_SKIP_TABS = 0x2000,    // GetString: skip leading tabs of the result
};

class CTEXT_TABLE {
public:
    explicit CTEXT_TABLE(unsigned char separator);
    ~CTEXT_TABLE();
    CTEXT_TABLE(const CTEXT_TABLE&) = delete;
    CTEXT_TABLE& operator=(const CTEXT_TABLE&) = delete;

    // length 0: source is a file path, read whole; 1 when it cannot be opened or read (the
    // table then keeps what it held). length > 0: source is that many bytes in memory.
    // Otherwise the previous lines are freed, the text is cut, and 0.
    int Load(const char* source, uint32_t length, uint32_t flags);
    void Clear();

    // The number of kept lines (empty-line records included).
    uint32_t GetLineCount() const;
    // The number of fields of the line; 0 for a missing line or an empty-line record.
    uint32_t GetFieldCount(uint32_t line) const;
    // The field's text (owned by the table), or null when the line or field does not exist.
    const char* GetString(uint32_t line, uint32_t field, uint32_t flags = 0) const;
    // The field as a decimal number (leading white space, optional sign, digits), clamped to
    // the 32-bit range; 0 for a missing field or one without digits.
    int32_t GetInt(uint32_t line, uint32_t field, uint32_t flags = 0) const;

private:
    void Cut(const unsigned char* text, uint32_t length, uint32_t flags);
    void AddLine(const unsigned char* begin, const unsigned char* end);

    CLIST* lines;
    unsigned char separator;
};
