// The Lua libraries of the page engine that report templates and scripts
// build documents with: "editor" (a document engine: pages, margins, page
// breaks, moving a template element's objects, the page-count placeholder,
// progress), "obj" (one page object: identity, rectangle, page, visibility,
// template node, and the style of frames, texts and images) and
// "objContext" (a style context held by the script, read-only).
//
// "editor" and "obj" values are handles: they carry the engine's or the
// object's weak-reference token (advHandleTokens), retired when the engine
// or the object is deleted. A function given a handle whose target is gone
// answers its failure value and writes one line naming itself; a value that
// is no handle at all gives a consistency report and the failure value. No
// function raises a Lua error.
//
// An "objContext" value holds a whole context of its own (text, font and
// pen records included), released once by its collector.
#pragma once

struct lua_State;
class vpeContext;
class vpeEditorEngine;
class vpeObject;

class luaPage
{
public:
    // Installs the libraries at their registration points (luaLibrary::
    // PageObjects, luaLibrary::Editor) and the host's push of style
    // contexts, so that every state the hosts build from then on carries
    // them. Called at start-up; may run again.
    static void Install();
    // Registers the globals "obj" and "objContext" (also their metatables).
    static void OpenPageObjects(lua_State* state);
    // Registers the global "editor" (also "metatable_editor").
    static void OpenEditor(lua_State* state);

    // A new "objContext" value holding a copy of the context (nothing
    // without a state).
    static void PushContext(lua_State* state, const vpeContext& context);
    // The context of an "objContext" value at the index; null for any other
    // value, an index above the top or a value already collected.
    static vpeContext* CheckContext(lua_State* state, int index);
    // A new "editor" handle of the engine (nil for null).
    static void PushEditor(lua_State* state, vpeEditorEngine* engine);
    // The live engine of an "editor" handle, else null.
    static vpeEditorEngine* CheckEditor(lua_State* state, int index);
};
