// The window library's type-erased value holder (wxAny) can carry the
// framework's string: a value type with its own identity, which copies and
// releases the held string and converts to nothing else. Include this header
// before putting an advString into a wxAny or reading one out of it.
#pragma once

#include <wx/any.h>

#include "advString.h"

template <>
class wxAnyValueTypeImpl<advString> : public wxAnyValueTypeImplBase<advString>
{
    WX_DECLARE_ANY_VALUE_TYPE(wxAnyValueTypeImpl<advString>)
public:
    wxAnyValueTypeImpl() = default;
    ~wxAnyValueTypeImpl() override = default;

    bool ConvertValue(const wxAnyValueBuffer&, wxAnyValueType*, wxAnyValueBuffer&) const override { return false; }
};
