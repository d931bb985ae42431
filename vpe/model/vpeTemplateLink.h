// What the page engine asks of the template that builds its document (the
// template console of the template engine, which sits above the page model
// and implements this): the numbers of band names, the Lua state holding the
// report's globals, the page objects of the named elements, and the report
// run. The engine owns the console it creates or is given.
#pragma once

#include <vector>

#include <wx/string.h>

class luaAppConsole;
class vpeEditorEngine;
class vpeObject;
class wxObject;
class wxXmlNode;

class vpeTemplateLink
{
public:
    virtual ~vpeTemplateLink() = default;

    // The console's Lua state; made on first use with `create`, else null
    // when missing.
    virtual luaAppConsole* GetLuaConsole(bool create = true) = 0;
    // The number of a band, group or element name (a new one for an unknown
    // name); page objects built for a band carry it as their group id.
    virtual int GetGroupId(const wxString& name) = 0;
    // The template elements registered under the name, in order.
    virtual void GetNamedElements(const wxString& name, std::vector<wxObject*>& elements) = 0;
    // The page objects made from an element, in order; with `recursive`
    // those of its nested elements too.
    virtual void GetElementObjects(wxObject* element, bool recursive, std::vector<vpeObject*>& objects) = 0;
    // Ready for a new report run (matrices, compiled chunks, band globals).
    virtual void Clear() = 0;
    // Compiles and runs the report node against the bound engine.
    virtual bool NodeReport(wxXmlNode* node, const wxString& name) = 0;

    // How the engine makes a console when asked to create one: the template
    // engine installs its maker; without one the engine makes none.
    using Maker = vpeTemplateLink* (*)(vpeEditorEngine* engine);
    static Maker SetMaker(Maker maker);
    static vpeTemplateLink* Make(vpeEditorEngine* engine);
};
