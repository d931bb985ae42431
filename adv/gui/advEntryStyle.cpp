// Text entries keep the character they hide a password with.
//
// An entry of the toolkit that was not told which character hides its text
// looks for one again at each change of its style: it lays a few candidate
// characters out in its font with font fallback turned off, which loads
// and matches fonts and costs far more than the restyle itself. A window's
// style changes with its focus and its backdrop, so a timing window with
// thirty entries (bib fields, spin controls) would stall its main loop
// each time it is opened or the timekeeper goes from one window to
// another, while impulses wait. Each entry is told the character it found
// when it was made, as soon as it is placed in a window: it shows the same
// character and never looks for it again.
//
// Entries of the library's controls also show a font given once they are
// in a window at once, instead of growing into it through the theme's
// transitions (DropTransitions).
#include "advEntryStyle.h"

#include "advToolkitCall.h"

namespace
{
#ifdef __WXGTK__
using GType = unsigned long;
using Instance = void*;
struct Hint;
struct Value;

using TypeGetter = GType (*)();
using IsA = int (*)(Instance, GType);
using PeekPointer = Instance (*)(const Value*);
using GetChar = unsigned (*)(Instance);
using SetChar = void (*)(Instance, unsigned);
using Lookup = unsigned (*)(const char*, GType);
using Hook = int (*)(Hint*, unsigned, const Value*, void*);
using ClassRef = void* (*)(GType);
using AddHook = unsigned long (*)(unsigned, unsigned, Hook, void*, void (*)(void*));

struct EntryCalls
{
    GType entry = 0;
    IsA isA = nullptr;
    PeekPointer peek = nullptr;
    GetChar get = nullptr;
    SetChar set = nullptr;
};

EntryCalls& Calls()
{
    static EntryCalls calls;
    return calls;
}

// On each widget placed in (or taken out of) a container: an entry keeps
// the character it has. The hook stays.
int OnParentSet(Hint*, unsigned count, const Value* values, void*)
{
    const EntryCalls& calls = Calls();
    Instance widget = count > 0 ? calls.peek(values) : nullptr;
    if (widget && calls.isA(widget, calls.entry))
        calls.set(widget, calls.get(widget));
    return 1;
}

bool InstallHook()
{
    const auto entryType = advToolkitCall::Find<TypeGetter>("gtk_entry_get_type");
    const auto widgetType = advToolkitCall::Find<TypeGetter>("gtk_widget_get_type");
    const auto lookup = advToolkitCall::Find<Lookup>("g_signal_lookup");
    const auto addHook = advToolkitCall::Find<AddHook>("g_signal_add_emission_hook");
    const auto classRef = advToolkitCall::Find<ClassRef>("g_type_class_ref");
    EntryCalls& calls = Calls();
    calls.isA = advToolkitCall::Find<IsA>("g_type_check_instance_is_a");
    calls.peek = advToolkitCall::Find<PeekPointer>("g_value_peek_pointer");
    calls.get = advToolkitCall::Find<GetChar>("gtk_entry_get_invisible_char");
    calls.set = advToolkitCall::Find<SetChar>("gtk_entry_set_invisible_char");
    if (!entryType || !widgetType || !lookup || !addHook || !classRef || !calls.isA || !calls.peek || !calls.get ||
        !calls.set)
        return false;
    // The signal is known once the entries' class is made (and its
    // ancestors' with it); the class stays made.
    calls.entry = entryType();
    classRef(calls.entry);
    const unsigned signal = lookup("parent-set", widgetType());
    if (signal == 0)
        return false;
    return addHook(signal, 0, &OnParentSet, nullptr, nullptr) != 0;
}
#endif
} // namespace

bool advEntryStyle::DropTransitions(void* entry)
{
#ifdef __WXGTK3__
    using NewProvider = void* (*)();
    using Load = int (*)(void*, const char*, long, void**);
    using StyleContextOf = void* (*)(void*);
    using AddProvider = void (*)(void*, void*, unsigned);
    using GetData = void* (*)(void*, const char*);
    using SetData = void (*)(void*, const char*, void*);
    struct ProviderCalls
    {
        StyleContextOf styleContextOf = advToolkitCall::Find<StyleContextOf>("gtk_widget_get_style_context");
        AddProvider addProvider = advToolkitCall::Find<AddProvider>("gtk_style_context_add_provider");
        GetData getData = advToolkitCall::Find<GetData>("g_object_get_data");
        SetData setData = advToolkitCall::Find<SetData>("g_object_set_data");
        // One style for every entry, kept for the program's life.
        void* provider = nullptr;
        ProviderCalls()
        {
            const auto make = advToolkitCall::Find<NewProvider>("gtk_css_provider_new");
            const auto load = advToolkitCall::Find<Load>("gtk_css_provider_load_from_data");
            if (make && load && (provider = make()) != nullptr)
                load(provider, "*{transition:none}", -1, nullptr);
        }
        bool Ready() const { return styleContextOf && addProvider && getData && setData && provider; }
    };
    static const ProviderCalls gtk;
    // The toolkit's priority of a program's own styles.
    constexpr unsigned kApplicationPriority = 600;
    static const char* const kDropped = "rt-transitions-dropped";
    if (!entry || !gtk.Ready())
        return false;
    if (!gtk.getData(entry, kDropped))
    {
        gtk.addProvider(gtk.styleContextOf(entry), gtk.provider, kApplicationPriority);
        gtk.setData(entry, kDropped, entry);
    }
    return true;
#else
    (void)entry;
    return false;
#endif
}

bool advEntryStyle::Install()
{
#ifdef __WXGTK__
    static const bool installed = InstallHook();
    return installed;
#else
    return false;
#endif
}
