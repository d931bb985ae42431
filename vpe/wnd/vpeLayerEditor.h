// The preview frame's layer editor: the choice of a layer among the
// settings' entries ("main/edition/layers") or a new one, whose reference is
// asked and checked (letters, digits, '_', '-' and spaces), and the layer
// tool bar (add and remove pictures, align them, save the layer) with its
// tools enabled from the selection. Installed into vpeFrame::LayerHook with
// the window library. Main thread only.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "advHook.h"

class vpeFrame;
class vpeToolBarLayer;
class wxWindow;

namespace vpeLayerEditor
{
// Asks the new layer's reference (parent, answer); false when cancelled.
// Without a hook: the toolkit's text entry centred on the frame.
using ReferenceEntry = std::function<bool(wxWindow*, wxString&)>;
using ReferenceEntryHook = advHook<struct vpeLayerReferenceEntryTag, ReferenceEntry>;

// The choice list: "id (file)" for each settings entry, then
// "Nouveau Calque ...".
wxArrayString ChoiceList();
// The choice through the prompt service; false when cancelled or refused.
bool Choose(vpeFrame* frame, wxString& reference, wxString& file);
// The layer tool bar's tools, and their states from the selection.
void FillToolBar(vpeFrame* frame, vpeToolBarLayer* bar);
void UpdateToolBar(vpeFrame* frame, vpeToolBarLayer* bar);
// The tools' identifiers, in the order of the bar (separators left out).
enum Tool
{
    TOOL_ADD,
    TOOL_REMOVE,
    TOOL_ALIGN_LEFT,
    TOOL_ALIGN_RIGHT,
    TOOL_ALIGN_TOP,
    TOOL_ALIGN_BOTTOM,
    TOOL_SAVE,
    TOOL_COUNT
};
int ToolId(Tool tool);

void Install();
} // namespace vpeLayerEditor
