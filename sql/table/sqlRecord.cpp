/*
 * Keeps an ordered list of owned fields and reaches them by position or by name, passing most
 * calls on to the field. A copied record places its fields, and the values that allow it, in one
 * memory block, while fields added later are separate heap objects; Destroy tells the two apart.
 * Names are found by a pass over the fields until a large enough record has been asked often
 * enough, then through a hash index that copies may share. Whatever changes the list or a name
 * must call ForgetNames, or look-ups would answer from the old layout.
 */
#include "sqlRecord.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <type_traits>

#include <wx/log.h>

#include "advCharset.h"
#include "advTools.h"
#include "sqlDate.h"

// Open addressing over at least twice as many slots as fields, each slot a
// field's index and the hash of its name; the first field of a name only,
// the one a pass over the fields finds. A look-up compares the names
// themselves, so a hash shared by two names costs a comparison, no error.
class sqlRecord::NameIndex
{
public:
    explicit NameIndex(const sqlFieldArray& fields)
    {
        // The size stays a power of two so that hash & mask picks a slot, and at least half the
        // slots stay empty, which is what ends the probing loops. For 20 fields it goes 16, 32,
        // 64.
        size_t size = 16;
        while (size < 2 * fields.size())
            size *= 2;
        m_slots.resize(size);
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const wxString& name = fields[i]->GetName();
            const uint32_t hash = Hash(name.wc_str(), name.length());
            const size_t mask = m_slots.size() - 1;
            size_t k = hash & mask;
            bool taken = false;
            // Probing stops at an empty slot or at an earlier field of the same name. In the
            // second case the later field is not entered, and the position k has moved on to is
            // not used.
            for (; m_slots[k].index >= 0 && !taken; k = (k + 1) & mask)
                taken = m_slots[k].hash == hash && fields[static_cast<size_t>(m_slots[k].index)]->GetName() == name;
            if (!taken)
                m_slots[k] = {static_cast<int32_t>(i), hash};
        }
    }

    // The index of the field whose name `same` accepts among those of that
    // hash; -1 when none.
    template <class Same>
    int Find(const sqlFieldArray& fields, uint32_t hash, const Same& same) const
    {
        const size_t mask = m_slots.size() - 1;
        // The first empty slot proves the name absent. This holds because slots are never emptied
        // one by one: a changed record gives up its whole index. Fields are passed in and slots
        // hold positions only, so one index serves records whose fields are different objects.
        for (size_t k = hash & mask; m_slots[k].index >= 0; k = (k + 1) & mask)
            if (m_slots[k].hash == hash && same(fields[static_cast<size_t>(m_slots[k].index)]->GetName()))
                return m_slots[k].index;
        return -1;
    }

    // FNV-1a over the code points: a name gives the same hash as wide text
    // and as ASCII bytes.
    template <class Unit>
    static uint32_t Hash(const Unit* text, size_t length)
    {
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < length; ++i)
        {
            // The unit is made unsigned before widening, so a char with its top bit set would not
            // spread its sign over the upper bits.
            hash ^= static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
            hash *= 16777619u;
        }
        return hash;
    }

    // A holder more (a copy of the record), or one less.
    void Share() const { m_holders.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        // The holder that brings the count from 1 to 0 deletes the index. The acquire-release
        // order makes the other holders' uses finish before that.
        if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    struct Slot
    {
        // A negative index marks an empty slot.
        int32_t index = -1;
        uint32_t hash = 0;
    };
    std::vector<Slot> m_slots;
    // Starts at 1 for whoever makes the index; that hold passes to the record when the index is
    // stored.
    mutable std::atomic<int> m_holders{1};
};

namespace
{
// Fewer fields are found as fast by a pass over them.
constexpr size_t kIndexedFields = 16;
// The look-ups by name after a change before the index is made: a record
// that is being built, or read once, is not worth one.
constexpr int kLookupsBeforeIndex = 8;

// Room for a field or a value copied into a record's block.
constexpr size_t kBlockAlign = sqlData::kPlacementAlign;
// The block comes from plain operator new, so the default alignment has to cover what fields and
// values placed in it need.
static_assert(alignof(sqlField) <= kBlockAlign && __STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kBlockAlign);
constexpr size_t BlockRoom(size_t bytes)
{
    // Rounds up to a multiple of the alignment, so that whatever follows starts aligned. With an
    // alignment of 16, 40 bytes take 48 and 0 take 0.
    return (bytes + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}
} // namespace

sqlRecord::sqlRecord(const sqlRecord& record, bool allFields) : wxObject()
{
    // Tables are copied often (a reply's structure, a row copied out of a
    // ranking): the copies of the fields and of the values that can be
    // copied in place are made in one block, not one allocation each.
    size_t bytes = 0;
    size_t count = 0;
    for (const sqlField* field : record.m_fields)
        if (allFields || !field->IsGenerated())
        {
            // This sum must count exactly what the second pass hands out, under the same filter
            // and rounding, or the last objects would be built past the end of the block.
            bytes += BlockRoom(sizeof(sqlField)) + (field->m_value ? BlockRoom(field->m_value->GetPlacementSize()) : 0);
            ++count;
        }
    m_fields.reserve(count);
    m_block = count ? static_cast<std::byte*>(::operator new(bytes)) : nullptr;
    std::byte* next = m_block;
    for (const sqlField* field : record.m_fields)
        if (allFields || !field->IsGenerated())
        {
            void* place = next;
            next += BlockRoom(sizeof(sqlField));
            const size_t valueBytes = field->m_value ? BlockRoom(field->m_value->GetPlacementSize()) : 0;
            // A value with placement size 0 takes no room and gets no place; the field's
            // constructor then clones it on the heap.
            void* valuePlace = valueBytes ? next : nullptr;
            next += valueBytes;
            m_fields.push_back(Hold(::new (place) sqlField(*field, valuePlace)));
        }
    // The same names in the same places.
    if (const NameIndex* names = allFields ? record.Names() : nullptr)
    {
        // The copy's hold is counted before the pointer is stored. Sharing is limited to full
        // copies: leaving out a generated field at position 0 would shift the later positions by
        // one, and the index would point at the wrong fields.
        names->Share();
        m_names.store(names, std::memory_order_release);
    }
}

sqlRecord::~sqlRecord()
{
    // The fields go first because placed ones live in the block released next. The block is empty
    // storage by then, so it is freed without running destructors.
    RemoveAllFields();
    ::operator delete(m_block);
}

void sqlRecord::Destroy(sqlField* field)
{
    // A placed field is only destroyed; its bytes stay part of the block until the record itself
    // goes. Removing such fields therefore gives back no block memory.
    if (field && field->m_placed)
        field->~sqlField();
    else
        delete field;
}

sqlField* sqlRecord::Hold(sqlField* field)
{
    // The back pointer lets a rename made directly on the field drop this record's name index.
    if (field)
        field->m_record = this;
    return field;
}

wxString sqlRecord::GetSQL(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetSQL() : wxString();
}

// ---------------------------------------------------------------- structure

int sqlRecord::AddField(sqlField* field)
{
    // The record takes ownership, and Destroy will delete the field, so it must come from new.
    // Name look-ups read each field they pass without a null test, so a null field must not be
    // added.
    ForgetNames();
    m_fields.push_back(Hold(field));
    return GetCount() - 1;
}

void sqlRecord::InsertField(int index, sqlField* field)
{
    ForgetNames();
    // After a failed check the position is moved to the nearest end: in a record of 4 fields, -3
    // inserts at the front and 9 appends.
    if (!advTools::Assert(index >= 0 && index <= GetCount()))
        index = index < 0 ? 0 : GetCount();
    m_fields.insert(m_fields.begin() + index, Hold(field));
}

void sqlRecord::AddFields(const sqlRecord& record)
{
    // The pointers are copied first, since push_back may move the array being read. Adding a
    // record of 3 fields to itself thus ends at 6 instead of chasing its own growth.
    const sqlFieldArray source = record.m_fields; // the record may be this one
    ForgetNames();
    for (const sqlField* field : source)
        m_fields.push_back(Hold(new sqlField(*field)));
}

void sqlRecord::RemoveFields(int index, int count)
{
    if (index < 0 || count <= 0 || index >= GetCount())
        return;
    // A count reaching past the end is cut: with 5 fields, index 3 and count 10 remove the last
    // two.
    const int last = std::min(GetCount(), index + count);
    ForgetNames();
    for (int i = index; i < last; ++i)
        Destroy(m_fields[static_cast<size_t>(i)]);
    m_fields.erase(m_fields.begin() + index, m_fields.begin() + last);
}

void sqlRecord::RemoveAllFields()
{
    ForgetNames();
    for (sqlField* field : m_fields)
        Destroy(field);
    m_fields.clear();
}

const sqlRecord::NameIndex* sqlRecord::Names() const
{
    // A null answer is no failure; it tells the caller to pass over the fields itself.
    if (m_fields.size() < kIndexedFields)
        return nullptr;
    if (const NameIndex* names = m_names.load(std::memory_order_acquire))
        return names;
    // The first seven look-ups after a change return null here and the eighth builds the index.
    // The counter is atomic because const look-ups may run in several threads.
    if (m_lookups.fetch_add(1, std::memory_order_relaxed) + 1 < kLookupsBeforeIndex)
        return nullptr;
    // Two threads may make it at once: the first one stored is kept.
    auto* made = new NameIndex(m_fields);
    const NameIndex* none = nullptr;
    // On failure the exchange puts the index stored by the other thread into none, so the one made
    // here is released and the winner is returned. The caller gets no hold of its own: a change to
    // the record may free the index, so changes must not run alongside look-ups.
    if (m_names.compare_exchange_strong(none, made, std::memory_order_acq_rel))
        return made;
    made->Release();
    return none;
}

void sqlRecord::ForgetNames()
{
    // The exchange takes the pointer out in one step, so this record's hold is released once even
    // when the call is repeated. Copies sharing the index keep it, as their own fields have not
    // changed.
    if (const NameIndex* names = m_names.exchange(nullptr, std::memory_order_acq_rel))
        names->Release();
    m_lookups.store(0, std::memory_order_relaxed);
}

int sqlRecord::GetIndex(const wxString& name) const
{
    return GetIndexWide(name.wc_str(), name.length());
}

int sqlRecord::GetIndexWide(const wchar_t* name, size_t length) const
{
    const auto same = [name, length](const wxString& held) {
        // The length is compared first, so wmemcmp reads within both texts. The match is exact,
        // case included.
        return held.length() == length && (length == 0 || std::wmemcmp(held.wc_str(), name, length) == 0);
    };
    if (const NameIndex* names = Names())
        return names->Find(m_fields, NameIndex::Hash(name, length), same);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (same(m_fields[i]->GetName()))
            return static_cast<int>(i);
    return -1;
}

int sqlRecord::GetIndexLocal(const char* bytes, size_t length) const
{
    // Bytes outside ASCII need converting, since in CP1252 they may differ from the code point:
    // 0x80 is the euro sign, U+20AC. Pure ASCII can be hashed and compared as it stands, without
    // building a wxString.
    if (advCharset::AsciiPrefix(bytes, length) != length)
        return GetIndex(advCharset::FromCP1252(bytes, length));
    const auto same = [bytes, length](const wxString& name) {
        if (name.length() != length)
            return false;
        const wchar_t* wide = name.wc_str();
        size_t k = 0;
        while (k < length && wide[k] == static_cast<wchar_t>(static_cast<unsigned char>(bytes[k])))
            ++k;
        return k == length;
    };
    if (const NameIndex* names = Names())
        return names->Find(m_fields, NameIndex::Hash(bytes, length), same);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (same(m_fields[i]->GetName()))
            return static_cast<int>(i);
    return -1;
}

wxString sqlRecord::GetNames(const wxString& separator) const
{
    wxString out;
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        if (i)
            out += separator;
        out += m_fields[i]->GetName();
    }
    return out;
}

bool sqlRecord::IsEqual(const sqlRecord& record) const
{
    if (record.GetCount() != GetCount())
        return false;
    // Fields are compared by position and by value only; names, formats and styles play no part.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->Compare(*record.m_fields[i]) != 0)
            return false;
    return true;
}

sqlRecord* sqlRecord::ExtractFields(bool nullOnes) const
{
    auto* out = new sqlRecord();
    // nullOnes picks the side: true takes the null fields, false the others. The new record has no
    // name index yet, so pushing directly without ForgetNames is enough. The caller owns the
    // result.
    for (const sqlField* field : m_fields)
        if (field->IsNull() == nullOnes)
            out->m_fields.push_back(out->Hold(new sqlField(*field)));
    return out;
}

// ---------------------------------------------------------------- value transfer

void sqlRecord::CopyTo(sqlRecord& record) const
{
    if (&record == this)
        return;
    // Goes by position and stops at the shorter record: 5 fields into 3 copies the first 3. Names
    // are not compared.
    const size_t n = std::min(m_fields.size(), record.m_fields.size());
    for (size_t i = 0; i < n; ++i)
        record.m_fields[i]->SetValue(*m_fields[i]);
}

void sqlRecord::CopyToByName(sqlRecord& record) const
{
    for (const sqlField* field : m_fields)
    {
        const int index = record.GetIndex(field->GetName());
        // A name missing in the target fails the check, but the remaining fields are still copied.
        if (!advTools::Assert(index >= 0))
            continue;
        sqlField* target = record.m_fields[static_cast<size_t>(index)];
        // Unlike CopyTo, this goes through the canonical text even between equal types. A field
        // met as its own target, when a record is copied to itself, is left alone.
        if (target != field && target->GetDataPtr() && field->GetDataPtr())
            target->Load(field->UnLoad());
    }
}

void sqlRecord::CopyToMapped(sqlRecord& record, const wxString& prefix, const wxString& strip,
                             const wxString& suffix) const
{
    for (const sqlField* field : m_fields)
    {
        wxString name = field->GetName();
        if (!strip.empty())
        {
            // Fields without the leading text are left out. With strip "old_", prefix "new_" and
            // suffix "_id", the field old_club goes to new_club_id; a target name that does not
            // exist is passed over without a check.
            if (!name.StartsWith(strip))
                continue;
            name = name.Mid(strip.length());
        }
        const int index = record.GetIndex(prefix + name + suffix);
        if (index >= 0)
            record.m_fields[static_cast<size_t>(index)]->SetValue(*field);
    }
}

// ---------------------------------------------------------------- text forms

bool sqlRecord::LoadFromString(const wxString& text, wxUniChar separator)
{
    const wxArrayString parts = sqlField::SplitList(text, separator);
    // Checked before the first field is loaded, so a wrong number of parts leaves the record
    // untouched. A true result speaks for the count, not for each field's Load.
    if (!advTools::Assert(parts.size() == m_fields.size()))
        return false;
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->Load(parts[i]);
    return true;
}

wxString sqlRecord::UnLoadLine(wxUniChar separator) const
{
    wxString out;
    for (const sqlField* field : m_fields)
    {
        out += field->UnLoad();
        // The separator follows the last field too. SplitList drops the empty part this leaves at
        // the end, so the number of parts still matches the fields in LoadFromString.
        out += separator;
    }
    // Keeps the record on one line. A "\r\n" inside a value becomes a single "<BR>", because the
    // carriage return is removed on its own.
    out.Replace("\n", "<BR>");
    out.Replace("\r", "");
    return out;
}

wxString sqlRecord::GetStrings(const wxString& separator) const
{
    wxString out;
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        if (i)
            out += separator;
        // The empty pattern makes each field use its own format; null values come out as the empty
        // text.
        out += m_fields[i]->GetString(wxString(), wxString());
    }
    return out;
}

// ---------------------------------------------------------------- accessors

sqlField* sqlRecord::Checked(int index) const
{
    // Accessors that come through here report a bad index by a failed check and then give their
    // fallback. Those that test InRange themselves do so without a check.
    if (!advTools::Assert(InRange(index)))
        return nullptr;
    return m_fields[static_cast<size_t>(index)];
}

sqlField* sqlRecord::GetField(int index) const
{
    return Checked(index);
}

sqlField* sqlRecord::GetFieldByName(const wxString& name) const
{
    // An unknown name arrives as -1 and is reported by Checked like any other bad index.
    return Checked(GetIndex(name));
}

sqlData* sqlRecord::GetValue(int index) const
{
    return InRange(index) ? m_fields[static_cast<size_t>(index)]->GetDataPtr() : nullptr;
}

sqlData* sqlRecord::GetValueByName(const wxString& name) const
{
    const int index = GetIndex(name);
    advTools::Assert(index >= 0);
    return GetValue(index);
}

wxString sqlRecord::GetName(int index) const
{
    if (!InRange(index))
    {
        wxLogDebug("sqlRecord::GetName(invalid argurment ...)\n");
        return wxString();
    }
    return m_fields[static_cast<size_t>(index)]->GetName();
}

wxString sqlRecord::GetLabel(int index) const
{
    return InRange(index) ? m_fields[static_cast<size_t>(index)]->GetLabel() : wxString();
}

wxString sqlRecord::GetFormat(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetFormat() : wxString();
}

wxString sqlRecord::GetTypeName(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetTypeName() : wxString();
}

int sqlRecord::GetStyle(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetStyle() : 0;
}

int sqlRecord::GetAlignment(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetAlignment() : 0;
}

int sqlRecord::GetWidth(int index) const
{
    const sqlField* field = Checked(index);
    // 0 means a bad index here; a field with no width to give answers sqlNoValue instead.
    return field ? field->GetWidth() : 0;
}

int sqlRecord::GetWidthActive(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetWidthActive() : 0;
}

int sqlRecord::GetType(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetType() : 0;
}

int sqlRecord::GetSize(int index) const
{
    const sqlField* field = Checked(index);
    // 0 means a bad index, whereas an existing field without a value answers -1.
    return field ? field->GetSize() : 0;
}

bool sqlRecord::IsNull(int index) const
{
    if (InRange(index))
        return m_fields[static_cast<size_t>(index)]->IsNull();
    // An index out of range, such as -1, asks about the whole record: true when no field holds a
    // value that is not null, and so also for a record without fields.
    for (const sqlField* field : m_fields)
        if (!field->IsNull())
            return false;
    return true;
}

wxString sqlRecord::GetString(int index, const wxString& pattern, const wxString& nullText) const
{
    const sqlField* field = Checked(index);
    // A bad index gives the empty text, not nullText, which is kept for values that are null.
    return field ? field->GetString(pattern, nullText) : wxString();
}

int16_t sqlRecord::GetShort(int index, int16_t def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetShort(def) : def;
}

int32_t sqlRecord::GetInt(int index, int32_t def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetLong(def) : def;
}

double sqlRecord::GetDouble(int index, double def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDouble(def) : def;
}

wxDateTime sqlRecord::GetDateTime(int index, const wxDateTime& def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDateTime(def) : def;
}

sqlDate* sqlRecord::GetDate(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDate() : nullptr;
}

sqlSmallDatetime* sqlRecord::GetSmallDatetime(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetSmallDatetime() : nullptr;
}

sqlDatetime* sqlRecord::GetDatetime(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDatetime() : nullptr;
}

bool sqlRecord::Set(int index, const wxString& text, const wxString& pattern)
{
    sqlField* field = Checked(index);
    return field && field->Set(text, pattern);
}

bool sqlRecord::SetShort(int index, int16_t value)
{
    sqlField* field = Checked(index);
    return field && field->SetShort(value);
}

bool sqlRecord::SetLong(int index, int32_t value)
{
    sqlField* field = Checked(index);
    return field && field->SetLong(value);
}

bool sqlRecord::SetDouble(int index, double value)
{
    sqlField* field = Checked(index);
    return field && field->SetDouble(value);
}

bool sqlRecord::SetDateTime(int index, const wxDateTime& value)
{
    sqlField* field = Checked(index);
    return field && field->SetDateTime(value);
}

void sqlRecord::SetNull(int index, bool flag)
{
    if (InRange(index))
    {
        m_fields[static_cast<size_t>(index)]->SetNull(flag);
        return;
    }
    // An index out of range applies the flag to each field. The ranking-status loader uses -1 this
    // way to empty the record before it fills the next row.
    for (sqlField* field : m_fields)
        field->SetNull(flag);
}

void sqlRecord::SetNullByName(const wxString& name, bool flag)
{
    const int index = GetIndex(name);
    // The check has to guard the call: passing the -1 of an unknown name on to SetNull would
    // change the whole record.
    if (advTools::Assert(index >= 0))
        SetNull(index, flag);
}

bool sqlRecord::SetAny(int index, const wxAny& content)
{
    return InRange(index) && m_fields[static_cast<size_t>(index)]->SetAny(content);
}

bool sqlRecord::SetAnyByName(const wxString& name, const wxAny& content)
{
    const int index = GetIndex(name);
    // The failed check on an unknown name ends the expression, so SetAny is not reached. By
    // position a bad index just answers false.
    return advTools::Assert(index >= 0) && SetAny(index, content);
}

bool sqlRecord::SetNode(int index, wxXmlNode* node)
{
    return InRange(index) && m_fields[static_cast<size_t>(index)]->SetNode(node);
}

bool sqlRecord::SetNodeByName(const wxString& name, wxXmlNode* node)
{
    const int index = GetIndex(name);
    return advTools::Assert(index >= 0) && SetNode(index, node);
}

bool sqlRecord::SetObject(int index, wxObject* object)
{
    return InRange(index) && m_fields[static_cast<size_t>(index)]->SetObject(object);
}

bool sqlRecord::SetObjectByName(const wxString& name, wxObject* object)
{
    const int index = GetIndex(name);
    return advTools::Assert(index >= 0) && SetObject(index, object);
}

void sqlRecord::SetName(int index, const wxString& name)
{
    // Goes through the field's own SetName, which also makes this record forget its name index.
    if (sqlField* field = Checked(index))
        field->SetName(name);
}

void sqlRecord::SetLabel(int index, const wxString& label)
{
    if (sqlField* field = Checked(index))
        field->SetLabel(label);
}

void sqlRecord::SetFormat(int index, const wxString& format)
{
    if (sqlField* field = Checked(index))
        field->SetFormat(format);
}

void sqlRecord::SetTypeName(int index, const wxString& typeName)
{
    if (sqlField* field = Checked(index))
        field->SetTypeName(typeName);
}

void sqlRecord::SetStyle(int index, int style)
{
    if (sqlField* field = Checked(index))
        field->SetStyle(style);
}

void sqlRecord::ModifyStyle(int index, int set, int clear)
{
    if (sqlField* field = Checked(index))
        field->ModifyStyle(set, clear);
}

void sqlRecord::SetAlignment(int index, int alignment)
{
    if (sqlField* field = Checked(index))
        field->SetAlignment(alignment);
}

void sqlRecord::SetWidth(int index, int width)
{
    if (sqlField* field = Checked(index))
        field->SetWidth(width);
}

void sqlRecord::SetWidthActive(int index, int width)
{
    if (sqlField* field = Checked(index))
        field->SetWidthActive(width);
}
