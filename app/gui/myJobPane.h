// The message pane of a background job of the competition database: a
// floating pane of the most recent frame whose "Fermer" tool is disabled,
// and whose closing is refused, while its job runs. The job reaches it only
// through a sink the pane detaches when it is destroyed.
#pragma once

#include <memory>

#include <wx/string.h>

class myBaseJobSink;

class myJobPane
{
public:
    // A pane with the caption in the application's most recent frame and
    // the sink that reaches it; none without application, frame or pane
    // manager.
    static std::shared_ptr<myBaseJobSink> Make(const wxString& caption);
    // Makes Make the jobs' pane factory.
    static void Install();
};
