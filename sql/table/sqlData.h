// Nullable typed values: the base of every cell, field and column value,
// and the text and number classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <typeinfo>

#include <wx/datetime.h>
#include <wx/string.h>

// Column type codes. 0 is a column without value; 13 has no class; 17 is a
// binary column known only to the SQL Server engine.
enum sqlType : int
{
    sqlTypeNone = 0,
    sqlTypeChar = 1,
    sqlTypeVarchar = 2,
    sqlTypeText = 3,
    sqlTypeShort = 4,
    sqlTypeLong = 5,
    sqlTypeDouble = 6,
    sqlTypeChrono = 7,
    sqlTypeChronoInv = 8,
    sqlTypeRanking = 9,
    sqlTypeDate = 10,
    sqlTypeSmallDatetime = 11,
    sqlTypeDatetime = 12,
    sqlTypeAny = 14,
    sqlTypeObject = 15,
    sqlTypeNode = 16,
    sqlTypeBinary = 17
};

class sqlData
{
public:
    // The null flag is copied from `other`; without one the value starts null.
    explicit sqlData(const sqlData* other = nullptr) : m_null(other ? other->IsNull() : true) {}
    virtual ~sqlData() = default;

    virtual void SetNull(bool flag = true) { m_null = flag; }
    virtual bool IsNull() const { return m_null; }
    virtual bool IsString() const { return false; }
    virtual bool IsNumber() const { return false; }
    virtual bool IsDouble() const { return false; }
    virtual bool IsDate() const { return false; }
    // Size of the storage an engine may bind directly, -1 when none.
    virtual int GetSize() const = 0;
    virtual void* GetBuffer() = 0;
    // Display text; `nullText` when null; an empty pattern is the class's default form.
    virtual wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const = 0;
    // The value as an SQL literal for generated statements.
    virtual wxString GetSQL() const = 0;
    virtual sqlType GetType() const = 0;
    virtual int16_t GetShort(int16_t def = 0) const;
    virtual int32_t GetLong(int32_t def = 0) const;
    virtual double GetDouble(double def = 0.0) const;
    virtual wxDateTime GetDateTime(const wxDateTime& def = wxDefaultDateTime) const;
    virtual int GetWidth() const = 0;
    virtual bool SetDateTime(const wxDateTime& value);
    virtual bool SetDouble(double value);
    virtual bool SetLong(int32_t value);
    virtual bool SetShort(int16_t value);
    // Parses a display text written with the pattern (empty: the free form);
    // the empty text makes the value null.
    virtual bool SetString(const wxString& text, const wxString& pattern = wxString());
    // Canonical text: locale-independent, the empty text when null.
    virtual wxString UnLoad() const = 0;
    virtual bool Load(const wxString& text) = 0;
    virtual sqlData* Clone() const = 0;
    virtual bool CopyTo(sqlData* target) const = 0;
    // Negative, zero or positive; only the sign carries meaning. The base
    // operation is the null rule: 0 both null, 1 only the other null, -1
    // only this null, 10 when both hold values.
    virtual int Compare(const sqlData& other) const;
    // this := operand (op) number / first (op) second, with op one of
    // '*', '+', '-', '/', 'M' (greater), 'm' (smaller).
    virtual void CalcDouble(char op, const sqlData& operand, double number);
    virtual void CalcLong(char op, const sqlData& operand, int32_t number);
    virtual void Calc(char op, const sqlData& first, const sqlData& second);

    // In-place copies, so that a table row can keep all its values in one
    // block of memory: the number of bytes a copy of this value needs (0 when
    // the class cannot be copied in place), and the copy built at an address
    // of that size aligned to kPlacementAlign. A value built this way is
    // destroyed by its holder with its destructor, never deleted.
    virtual size_t GetPlacementSize() const { return 0; }
    virtual sqlData* CloneAt(void* /*where*/) const { return nullptr; }
    // Whether a copy built in place holds nothing its destructor must free
    // (plain numbers and dates): its holder may then drop it without calling
    // the destructor, which spares reading the value when its row goes.
    virtual bool IsPlacementPlain() const { return false; }
    static constexpr size_t kPlacementAlign = alignof(std::max_align_t);

    // The value as an int whatever the class (see the type code rules).
    int GetInt(int def = 0) const;
    void SetInt(int value);

    // Result of the null rule meaning "both hold values".
    static constexpr int kBothValues = 10;

protected:
    sqlData(const sqlData&) = default;
    sqlData& operator=(const sqlData&) = default;

    // Shows the "Fonction virtuelle pure" box for an accessor the class lacks.
    static void PureVirtual(const char* operation);

    bool m_null;
};

// Lets a value class be copied in place through its copy constructor. The
// class check keeps a subclass that does not declare its own form from being
// copied as its base (it then falls back to Clone). The plain form is for
// classes whose members (their own and their bases') free nothing.
#define SQL_DATA_PLACEMENT_AS(Class, plain)                                                                     \
    size_t GetPlacementSize() const override                                                                    \
    {                                                                                                           \
        static_assert(alignof(Class) <= sqlData::kPlacementAlign);                                              \
        return typeid(*this) == typeid(Class) ? sizeof(Class) : 0;                                              \
    }                                                                                                           \
    sqlData* CloneAt(void* where) const override { return ::new (where) Class(*this); }                         \
    bool IsPlacementPlain() const override { return plain; }
#define SQL_DATA_PLACEMENT(Class) SQL_DATA_PLACEMENT_AS(Class, false)
#define SQL_DATA_PLAIN_PLACEMENT(Class) SQL_DATA_PLACEMENT_AS(Class, true)

// Text of type 1 (fixed length), 2 (variable length) or 3 (no maximum).
class sqlChar : public sqlData
{
public:
    sqlChar() : m_type(sqlTypeText) {}
    sqlChar(int type, const wxString& text);
    sqlChar(int type, int size, const wxString& text);
    sqlChar(const sqlChar& other);
    sqlChar& operator=(const sqlChar&) = delete;

    void SetNull(bool flag = true) override;
    bool IsString() const override { return true; }
    int GetSize() const override { return m_maxLength < 0 ? -1 : m_maxLength + 1; }
    void* GetBuffer() override;
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    wxString GetSQL() const override;
    sqlType GetType() const override { return static_cast<sqlType>(m_type); }
    int GetWidth() const override;
    bool SetString(const wxString& text, const wxString& pattern = wxString()) override;
    wxString UnLoad() const override { return m_null ? wxString() : m_text; }
    bool Load(const wxString& text) override { return SetString(text); }
    sqlData* Clone() const override { return new sqlChar(*this); }
    SQL_DATA_PLACEMENT(sqlChar)
    bool CopyTo(sqlData* target) const override;
    int Compare(const sqlData& other) const override;
    void Calc(char op, const sqlData& first, const sqlData& second) override;

    bool CopyFrom(const sqlChar* source);
    // Becomes what a copy of `other` is (its copy constructor's value),
    // keeping the memory of its own text.
    void AssignCopy(const sqlChar& other);
    // After an engine filled the fetch buffer with 8-bit text: takes it as
    // the value's text (Windows-1252) without trailing white space.
    void ReadBuffer();

    const wxString& GetText() const { return m_text; }
    int GetMaxLength() const { return m_maxLength; }
    // Load of a text given as wide characters, without a wxString between.
    void LoadWide(const wchar_t* text, size_t length)
    {
        if (length == 0)
            sqlChar::SetNull(true);
        else
        {
            m_text.assign(text, length);
            m_null = false;
        }
    }
    // The value as a text whose Load is this class's (sqlChar or
    // sqlCharNumber, not a class that may load otherwise); null if not.
    static sqlChar* AsPlainText(sqlData* value);

    // Every single quote doubled and nothing else: the one rule of every
    // SQL text literal (sessions of servers that could read backslash
    // escapes run with NO_BACKSLASH_ESCAPES, so a backslash is a character).
    static wxString EscapeQuote(const wxString& text);
    // The text as a quoted SQL literal, escaped as above.
    static wxString Quote(const wxString& text);

protected:
    wxString m_text;
    int m_maxLength = -1;
    int m_type;
    std::unique_ptr<char[]> m_buffer;
};

// A text that sorts numerically when it holds an integer (bibs, codes).
class sqlCharNumber : public sqlChar
{
public:
    sqlCharNumber() = default;
    explicit sqlCharNumber(const wxString& text) : sqlChar(sqlTypeText, text) {}
    sqlCharNumber(const sqlCharNumber& other) = default;

    sqlData* Clone() const override;
    size_t GetPlacementSize() const override
    {
        return typeid(*this) == typeid(sqlCharNumber) ? sizeof(sqlCharNumber) : 0;
    }
    sqlData* CloneAt(void* where) const override;
    int Compare(const sqlData& other) const override;
    // The integer the text holds (a bib "012" is 12); `def` for null, for a
    // text that is no integer and for one beyond 32 bits.
    int32_t GetLong(int32_t def = 0) const override;
};

class sqlShort : public sqlData
{
public:
    sqlShort() = default;
    explicit sqlShort(int16_t value) : sqlData(), m_value(value) { m_null = false; }
    sqlShort(const sqlShort& other) : sqlData(&other), m_value(other.GetShort(0)) {}
    sqlShort& operator=(const sqlShort&) = delete;

    bool IsNumber() const override { return true; }
    int GetSize() const override { return 2; }
    void* GetBuffer() override { return &m_value; }
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    wxString GetSQL() const override;
    sqlType GetType() const override { return sqlTypeShort; }
    int16_t GetShort(int16_t def = 0) const override { return m_null ? def : m_value; }
    int32_t GetLong(int32_t def = 0) const override { return m_null ? def : m_value; }
    int GetWidth() const override { return 3; }
    bool SetShort(int16_t value) override;
    bool SetString(const wxString& text, const wxString& pattern = wxString()) override;
    wxString UnLoad() const override { return Format("%-d"); }
    bool Load(const wxString& text) override { return SetString(text); }
    sqlData* Clone() const override { return new sqlShort(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlShort)
    bool CopyTo(sqlData* target) const override;
    int Compare(const sqlData& other) const override;
    void CalcDouble(char op, const sqlData& operand, double number) override;
    void CalcLong(char op, const sqlData& operand, int32_t number) override;
    void Calc(char op, const sqlData& first, const sqlData& second) override;
    bool Assign(const sqlData* source);

private:
    void Apply(char op, bool null, int32_t a, int32_t b);
    int16_t m_value = 0;
};

class sqlLong : public sqlData
{
public:
    sqlLong() = default;
    explicit sqlLong(int32_t value) : sqlData(), m_value(value) { m_null = false; }
    sqlLong(const sqlLong& other) : sqlData(&other), m_value(other.GetLong(0)) {}
    sqlLong& operator=(const sqlLong&) = delete;

    bool IsNumber() const override { return true; }
    int GetSize() const override { return 4; }
    void* GetBuffer() override { return &m_value; }
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    wxString GetSQL() const override;
    sqlType GetType() const override { return sqlTypeLong; }
    int32_t GetLong(int32_t def = 0) const override { return m_null ? def : m_value; }
    int GetWidth() const override { return 6; }
    bool SetLong(int32_t value) override;
    bool SetString(const wxString& text, const wxString& pattern = wxString()) override;
    wxString UnLoad() const override;
    bool Load(const wxString& text) override { return SetString(text); }
    sqlData* Clone() const override { return new sqlLong(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlLong)
    bool CopyTo(sqlData* target) const override;
    int Compare(const sqlData& other) const override;
    void CalcDouble(char op, const sqlData& operand, double number) override;
    void CalcLong(char op, const sqlData& operand, int32_t number) override;
    void Calc(char op, const sqlData& first, const sqlData& second) override;
    bool Assign(const sqlData* source);

    // Leading base-10 integer of a text (blanks, sign, digits), saturated to
    // 64 bits; 0 when there is none.
    static int64_t LeadingInteger(const wxString& text);
    // True when the whole text (blanks aside) is a base-10 integer.
    static bool ReadInteger(const wxString& text, int64_t& value);
    // A wider result held at the limits of the 32-bit stored value.
    static int32_t Saturate(int64_t value)
    {
        return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    }
    // The value moved by `delta`, a null one counted as 0 and made a value:
    // SetLong(GetLong(0) + delta) without the virtual calls, for a value
    // whose class is sqlLong or sqlRanking (IsPlainLong).
    void MovePlain(int32_t delta)
    {
        m_value = (m_null ? 0 : m_value) + delta;
        m_null = false;
    }
    // Whether the value's class reads and writes its number as sqlLong does.
    static bool IsPlainLong(const sqlData* value);

protected:
    int32_t m_value = 0;
};

class sqlDouble : public sqlData
{
public:
    sqlDouble() = default;
    explicit sqlDouble(double value) : sqlData(), m_value(value) { m_null = false; }
    sqlDouble(const sqlDouble& other) : sqlData(&other), m_value(other.GetDouble(0)) {}
    sqlDouble& operator=(const sqlDouble&) = delete;

    bool IsNumber() const override { return true; }
    bool IsDouble() const override { return true; }
    int GetSize() const override { return 8; }
    void* GetBuffer() override { return &m_value; }
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    wxString GetSQL() const override;
    sqlType GetType() const override { return sqlTypeDouble; }
    double GetDouble(double def = 0.0) const override { return m_null ? def : m_value; }
    int GetWidth() const override { return 7; }
    bool SetDouble(double value) override;
    bool SetString(const wxString& text, const wxString& pattern = wxString()) override;
    wxString UnLoad() const override;
    bool Load(const wxString& text) override { return SetString(text); }
    sqlData* Clone() const override { return new sqlDouble(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlDouble)
    bool CopyTo(sqlData* target) const override;
    int Compare(const sqlData& other) const override;
    void CalcDouble(char op, const sqlData& operand, double number) override;
    void CalcLong(char op, const sqlData& operand, int32_t number) override;
    void Calc(char op, const sqlData& first, const sqlData& second) override;
    bool Assign(const sqlData* source);

    // Reads a decimal number, ',' taken as '.', in the C locale; false when
    // the text (blanks aside) is not a finite number.
    static bool ReadNumber(const wxString& text, double& value);
    // The same on ASCII characters already without blanks and with '.' as
    // the decimal point.
    static bool ReadNumber(const char* begin, const char* end, double& value);

private:
    void Apply(char op, bool null, double a, double b);
    double m_value = 0.0;
};
