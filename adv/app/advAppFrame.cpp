/*
 * Finds the main working frame a window sits in by climbing its parents, and keeps the ordered
 * list of open frames. The lookups for the docking manager and the bus both start from Find and
 * give null when it does. The list holds plain pointers, so a frame deleted elsewhere must first
 * be taken out of it.
 */
#include "advAppFrame.h"

#include <algorithm>

#include <wx/window.h>

advAppFrame* advAppFrame::Find(wxWindow* window)
{
    // Application frames are frames: only the top-level windows met on the
    // way up are cast (a cast that fails walks the window's classes).
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w->IsTopLevel())
            if (auto* frame = dynamic_cast<advAppFrame*>(w))
                return frame;
    return nullptr;
}

wxAuiManager* advAppFrame::FindAuiManager(wxWindow* window)
{
    advAppFrame* frame = Find(window);
    return frame ? frame->GetAuiManager() : nullptr;
}

advNotificationServer* advAppFrame::FindNotificationServer(wxWindow* window)
{
    advAppFrame* frame = Find(window);
    return frame ? frame->GetNotificationServer() : nullptr;
}

// ============================================================== container

advAppFrame* advAuiFrameContainer::Item(int index) const
{
    return index >= 0 && index < GetCount() ? m_frames[static_cast<size_t>(index)] : nullptr;
}

int advAuiFrameContainer::IndexOf(const advAppFrame* frame) const
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    return it == m_frames.end() ? -1 : static_cast<int>(it - m_frames.begin());
}

bool advAuiFrameContainer::Remove(advAppFrame* frame, bool deleteFrame)
{
    const int index = IndexOf(frame);
    return index >= 0 && RemoveAt(index, deleteFrame);
}

bool advAuiFrameContainer::RemoveAt(int index, bool deleteFrame)
{
    wxCHECK_MSG(index >= 0 && index < GetCount(), false, "bad index in advAuiFrameArray::RemoveAt()");
    advAppFrame* frame = m_frames[static_cast<size_t>(index)];
    // Unlinked before the delete, so the list never holds a frame being destroyed. Later frames
    // move down: after removing index 0, the old index 1 is 0.
    m_frames.erase(m_frames.begin() + index);
    if (deleteFrame)
        delete frame;
    return true;
}

void advAuiFrameContainer::DeleteAll()
{
    // The list is being walked here, so a frame's destructor must not add to it or remove from it.
    for (advAppFrame* frame : m_frames)
        delete frame;
    m_frames.clear();
}
