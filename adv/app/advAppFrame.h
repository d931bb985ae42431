// What the application needs of its main working frames (the docking frames,
// which live in a library above this one): the window itself, its bus, its
// docking manager, its main message sink, the frame it was opened from and
// its answer to live-results commands. The application keeps the open ones
// in an advAuiFrameContainer.
#pragma once

#include <cstddef>
#include <vector>

class advMessage;
class advNotificationServer;
class luaTable;
class wxAuiManager;
class wxFrame;
class wxWindow;

class advAppFrame
{
public:
    // A live-results command longer than this (bytes of JSON text) is
    // dropped without reply.
    static constexpr size_t kMaxCommandLength = 65536;

    virtual ~advAppFrame() = default;

    virtual wxFrame* GetFrameWindow() = 0;
    virtual advNotificationServer* GetNotificationServer() const = 0;
    virtual wxAuiManager* GetAuiManager() const = 0;
    // The frame to show again when this one closes (null for a top frame).
    virtual wxWindow* GetParentFrame() const = 0;
    // The sink of the main message pane, null when there is none; with
    // focus the pane is shown and focused.
    virtual advMessage* GetMessageSink(bool focus) = 0;
    // A command of a live-results client; true when it was answered.
    virtual bool OnCommand(luaTable* command, luaTable* reply) = 0;

    // The first main working frame met from the window up through its
    // parents (the window itself included); null when none.
    static advAppFrame* Find(wxWindow* window);
    static wxAuiManager* FindAuiManager(wxWindow* window);
    static advNotificationServer* FindNotificationServer(wxWindow* window);
};

// The application's ordered list of open main working frames. It never
// deletes a frame unless asked.
class advAuiFrameContainer
{
public:
    advAuiFrameContainer() = default;
    advAuiFrameContainer(const advAuiFrameContainer&) = delete;
    advAuiFrameContainer& operator=(const advAuiFrameContainer&) = delete;
    virtual ~advAuiFrameContainer() = default;

    void Add(advAppFrame* frame) { m_frames.push_back(frame); }
    int GetCount() const { return static_cast<int>(m_frames.size()); }
    // Null outside the range.
    advAppFrame* Item(int index) const;
    // First index of the frame, -1 when absent.
    int IndexOf(const advAppFrame* frame) const;
    // Removes the first occurrence, deleting the frame when asked; false
    // when absent.
    bool Remove(advAppFrame* frame, bool deleteFrame = false);
    // An index out of range is the window library's assertion "bad index in
    // advAuiFrameArray::RemoveAt()"; false, nothing removed.
    bool RemoveAt(int index, bool deleteFrame = false);
    void DeleteAll();
    void Clear() { m_frames.clear(); }

private:
    std::vector<advAppFrame*> m_frames;
};
