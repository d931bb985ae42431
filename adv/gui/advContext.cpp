// advContext: the record's fields, copies and validator ownership.
#include "advContext.h"

#include <wx/control.h>
#include <wx/validate.h>

#include "advTools.h"
#include "sqlTable.h"

// Fills, copies and clears a record of window settings. Each constructor and the assignment start
// from Reset, then CopyFrom or the Lua table writes over the defaults. Plain pointers such as the
// parent, table and base are passed on without ownership, while the validator and a loaded bitmap
// belong to one record, so a copy gets its own. The column setters that take an index read the
// bound table, which has to be set before them.
wxIMPLEMENT_DYNAMIC_CLASS(advContext, wxObject);

advContext::advContext()
{
    Reset();
}

// Naming wxObject() keeps the base from sharing the source's reference data; only the fields are
// copied.
advContext::advContext(const advContext& other) : wxObject()
{
    Reset();
    CopyFrom(other);
}

advContext& advContext::operator=(const advContext& other)
{
    // Without this test, assigning a record to itself would empty it in Reset before CopyFrom
    // reads it.
    if (this != &other)
    {
        Reset();
        CopyFrom(other);
    }
    return *this;
}

advContext::advContext(lua_State* state, int index)
{
    Reset();
    SetFromLuaTable(state, index);
}

// Defined here, where wxValidator is complete: the header only declares it, and the unique_ptr
// member needs the full type to delete it.
advContext::~advContext() = default;

void advContext::Reset()
{
    m_parent = nullptr;
    m_id = -1;
    m_x = m_y = -1;
    m_width = m_height = -1;
    m_style = m_styleEx = -1;
    m_name.clear();
    m_label.clear();
    m_value.clear();
    m_key.clear();
    m_node = nullptr;
    m_bitmap = nullptr;
    m_ownedBitmap.reset();
    m_image.clear();
    m_transColour = *wxBLACK;
    m_icon.clear();
    m_direction = wxLEFT;
    m_min = 0;
    m_max = 100;
    m_validator.reset();
    m_charFilter = advCHAR_FILTER_NONE;
    m_maxLength = -1;
    m_table = nullptr;
    m_column.clear();
    m_columnLabel.clear();
    m_visibleColumns.clear();
    m_base = nullptr;
}

void advContext::CopyFrom(const advContext& other)
{
    m_parent = other.m_parent;
    m_id = other.m_id;
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_charFilter = other.m_charFilter;
    m_maxLength = other.m_maxLength;
    m_style = static_cast<int32_t>(other.GetStyle(-1));
    m_styleEx = static_cast<int32_t>(other.GetStyleEx(-1));
    // An unnamed source gives the copy a real name, so GetName on the copy no longer falls back to
    // its caller's default.
    m_name = other.GetName(wxControlNameStr);
    m_label = other.m_label;
    m_key = other.m_key;
    m_value = other.m_value;
    m_node = other.m_node;
    // A bitmap the source owns is copied, so the copy never points into
    // a record that may go first.
    if (other.m_ownedBitmap && other.m_bitmap == other.m_ownedBitmap.get())
    {
        m_ownedBitmap = std::make_unique<wxBitmap>(*other.m_ownedBitmap);
        m_bitmap = m_ownedBitmap.get();
    }
    else
    {
        m_ownedBitmap.reset();
        m_bitmap = other.m_bitmap;
    }
    // Images and icons travel with the record (dialogs copy the record they
    // are given before creating their frame).
    m_image = other.m_image;
    m_icon = other.m_icon;
    m_direction = other.m_direction;
    m_min = other.m_min;
    m_max = other.m_max;
    SetValidator(other.m_validator.get());
    m_table = other.m_table;
    m_column = other.m_column;
    m_columnLabel = other.m_columnLabel;
    m_visibleColumns = other.m_visibleColumns;
    m_base = other.m_base;
    m_transColour = other.m_transColour;
}

advContext& advContext::SetBitmap(wxBitmap* bitmap)
{
    m_bitmap = bitmap;
    // Handing back the record's own bitmap keeps it; any other pointer frees the owned one.
    if (bitmap != m_ownedBitmap.get())
        m_ownedBitmap.reset();
    return *this;
}

advContext& advContext::SetImage(const wxString& image, const wxColour& transparent)
{
    m_image = image;
    m_transColour = transparent;
    return *this;
}

const wxValidator& advContext::GetValidator() const
{
    return m_validator ? *m_validator : wxDefaultValidator;
}

advContext& advContext::SetValidator(const wxValidator* validator)
{
    wxValidator* clone = nullptr;
    if (validator && validator != &wxDefaultValidator)
    {
        // Clone gives a wxObject or null, hence the cast. The old validator goes only at the reset
        // below, so the record's own may be passed in.
        wxObject* made = validator->Clone();
        clone = dynamic_cast<wxValidator*>(made);
        if (!clone)
            delete made;
    }
    m_validator.reset(clone);
    return *this;
}

advContext& advContext::SetColumnByIndex(int index)
{
    // The table test comes first because the range test reads through the pointer. A failed test
    // leaves the column as it was; with 3 columns, 0 to 2 pass.
    if (advTools::Assert(m_table != nullptr) && advTools::Assert(index >= 0 && index < m_table->GetNbColumns()))
        m_column = m_table->GetColumnName(index);
    return *this;
}

advContext& advContext::SetColumnLabelByIndex(int index)
{
    if (advTools::Assert(m_table != nullptr) && advTools::Assert(index >= 0 && index < m_table->GetNbColumns()))
        m_columnLabel = m_table->GetColumnName(index);
    return *this;
}
