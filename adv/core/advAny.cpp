/*
 * Defines the type identity by which wxAny recognises a held advString.
 */
#include "advAny.h"

WX_IMPLEMENT_ANY_VALUE_TYPE(wxAnyValueTypeImpl<advString>)
