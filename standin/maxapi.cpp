// MaxAPI of the stand-in host: symbols, the class registry, instances, message delivery, the
// console, outlets, the atom readers and plug-in loading.
#include "host_state.h"
#include "standin.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace standin::detail {

namespace {

constexpr t_max_err err_none = 0;
constexpr t_max_err err_generic = -1;
// More type codes than any supported list; stops the reading of a list that never closes.
constexpr int max_type_codes = 8;
// Longer console lines are cut here rather than grown without bound.
constexpr std::size_t max_line = 16384;
constexpr std::size_t assist_size = 512;
constexpr std::size_t assist_guard = 512;
// A byte that still holds this value counts as untouched, in the label area and in the guard
// alike.
constexpr char assist_fill = '\x5a';

// sym.s_name points into text, so an entry must stay at one address. The table holds entries by
// unique_ptr, and a rehash moves only the pointers.
struct symbol_entry {
    std::string text;
    t_symbol sym{};
};

// Each mutex guards the members listed under it. Where locks nest, load_mutex is taken first (a
// plug-in's entry registers classes under it), then registry_mutex, then console_mutex. None is
// recursive, so a helper that locks must not be called with its own mutex held.
struct api_state {
    std::mutex symbols_mutex;
    std::unordered_map<std::string, std::unique_ptr<symbol_entry>> symbols;

    std::mutex registry_mutex;
    std::vector<std::unique_ptr<host_class>> classes;

    std::mutex load_mutex;
    std::vector<void *> plugins;
    std::unordered_map<std::string, int (*)()> linked_plugins;

    std::mutex instances_mutex;
    std::unordered_map<const void *, std::unique_ptr<instance_record>> instances;
    // Keyed by the address of the chain's head, the pointer that "dsp64" receives. It lets the
    // object_method forms tell a chain from an instance.
    std::unordered_map<const void *, chain_record *> chains;
    // Instances that were freed through their destructor while still holding a signal state.
    long unreleased_signal_states = 0;

    std::mutex console_mutex;
    bool capture = false;
    std::vector<std::string> lines;
};

// Never destroyed: plug-ins and late static destructors may still call in at exit.
api_state &state() {
    static api_state &s = *new api_state;
    return s;
}

// Line breaks become spaces, so one message is one captured line. class_register calls this with
// registry_mutex held, so nothing here may take that lock.
void post_line(std::string line) {
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    api_state &s = state();
    std::lock_guard lock(s.console_mutex);
    if (s.capture)
        s.lines.push_back(std::move(line));
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// The buffer has one byte more than the limit for the NUL. vsnprintf returns the length it wanted,
// not what it wrote: a message of 20000 characters gives n = 20000, and the result is cut to
// 16384. The caller still owns ap and must call va_end.
std::string vformat(const char *fmt, va_list ap) {
    if (!fmt) return {};
    std::string out(max_line + 1, '\0');
    int n = std::vsnprintf(out.data(), out.size(), fmt, ap);
    if (n < 0) return "(unformattable message)";
    out.resize(std::min<std::size_t>(static_cast<std::size_t>(n), max_line));
    return out;
}

// Empty for null and for a pointer that is no instance, so a message about an unknown object is
// still posted. The lookup takes instances_mutex, which the caller must not hold.
std::string prefix_of(const void *x) {
    if (const instance_record *rec = find_instance(x)) return rec->cls->name + ": ";
    return {};
}

void post_for(const void *x, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    post_line(prefix_of(x) + text);
}

// Compares addresses without reading through c, so a stray pointer is refused rather than
// followed. It takes registry_mutex, so callers ask before they lock the registry themselves.
bool known_class(const t_class *c) {
    if (!c) return false;
    api_state &s = state();
    std::lock_guard lock(s.registry_mutex);
    return std::any_of(s.classes.begin(), s.classes.end(),
                       [c](const auto &k) { return k.get() == c; });
}

// One type code at most, because call_handler looks only at types[0]. A code added here also needs
// a case there.
bool supported_method_types(const std::vector<short> &types) {
    if (types.empty()) return true;
    if (types.size() > 1) return false;
    short t = types[0];
    return t == A_FLOAT || t == A_LONG || t == A_SYM || t == A_GIMME || t == A_CANT;
}

// The lock covers the lookup only. The chain must outlive the use of the returned pointer, which
// its signal_state decides.
chain_record *find_chain(const void *x) {
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    auto it = s.chains.find(x);
    return it == s.chains.end() ? nullptr : it->second;
}

// Both object_method forms end here, so they share these checks. Entries keep the order of the
// calls, and x is stored as given, without a lookup.
void add_perform(chain_record *chain, t_object *x, t_perfroutine64 perform, t_host_long flags,
                 void *userparam) {
    if (!chain->building) {
        post_line("dsp chain: dsp_add64 outside dsp64, ignored");
        return;
    }
    if (!perform) {
        post_line("dsp chain: dsp_add64 without a perform routine, ignored");
        return;
    }
    chain->entries.push_back({x, perform, flags, userparam});
}

using handler_none = void (*)(void *);
using handler_float = void (*)(void *, double);
using handler_long = void (*)(void *, t_atom_long);
using handler_sym = void (*)(void *, t_symbol *);
using handler_gimme = void (*)(void *, t_symbol *, short, t_atom *);
using handler_assist = void (*)(void *, void *, t_host_long, t_host_long, char *);

// Clamps before narrowing: 40000 atoms give 32767, where a bare cast to a 16-bit short would give
// -25536.
short short_count(std::size_t n) {
    return static_cast<short>(std::min<std::size_t>(n, SHRT_MAX));
}

// The values a message brings, however it came: as atoms, as C arguments or as pointer-wide
// words. Each form fills what its source carries.
struct call_values {
    // An empty member means that the message had no way to carry that kind of value, and
    // call_handler then refuses the call. A stored 0 is a real argument.
    std::optional<double> f;            // A_FLOAT
    std::optional<t_atom_long> l;       // A_LONG
    std::optional<t_symbol *> sym;      // A_SYM
    const std::vector<t_atom> *atoms{}; // A_GIMME
    struct dsp64_args {
        t_object *dsp64;
        short *count;
        double sr;
        t_host_long maxvs, flags;
    };
    std::optional<dsp64_args> dsp64; // A_CANT "dsp64"
    struct assist_args {
        void *box;
        t_host_long msg, arg;
        char *dst;
    };
    std::optional<assist_args> assist; // A_CANT "assist"
};

// Calls m with its registered signature and the values; false, calling nothing, when the values
// lack what that signature takes.
bool call_handler(t_object *x, const method_record &m, t_symbol *selector, const call_values &v) {
    // A handler registered without types takes the object alone, so whatever values came with the
    // message are dropped.
    if (m.types.empty()) {
        as_handler<handler_none>(m.handler)(x);
        return true;
    }
    // The code picks the function type to cast back to. It must match the handler's real
    // signature, since calling through another type is undefined.
    switch (m.types[0]) {
    case A_FLOAT:
        if (!v.f) return false;
        as_handler<handler_float>(m.handler)(x, *v.f);
        return true;
    case A_LONG:
        if (!v.l) return false;
        as_handler<handler_long>(m.handler)(x, *v.l);
        return true;
    case A_SYM:
        if (!v.sym) return false;
        as_handler<handler_sym>(m.handler)(x, *v.sym);
        return true;
    case A_GIMME: {
        if (!v.atoms) return false;
        // The handler may write into argv; it gets a copy. Past 32767 atoms the rest is dropped.
        std::vector<t_atom> argv(*v.atoms);
        const short argc = short_count(argv.size());
        // An empty list arrives as argc 0 with a null argv, so a handler must look at argc first.
        as_handler<handler_gimme>(m.handler)(x, selector, argc, argc ? argv.data() : nullptr);
        return true;
    }
    case A_CANT:
        // A_CANT says nothing about the signature, so the selector identifies it. gensym gives one
        // pointer per text, which makes == enough. Any other A_CANT selector falls through to
        // false.
        if (selector == gensym("dsp64") && v.dsp64) {
            const auto &d = *v.dsp64;
            as_handler<handler_dsp64>(m.handler)(x, d.dsp64, d.count, d.sr, d.maxvs, d.flags);
            return true;
        }
        if (selector == gensym("assist") && v.assist) {
            const auto &a = *v.assist;
            as_handler<handler_assist>(m.handler)(x, a.box, a.msg, a.arg, a.dst);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Calls m as its type list says, with the message's atoms: the first one as a number or a
// symbol, or all of them as a list.
void deliver(t_object *x, const method_record &m, t_symbol *selector,
             const std::vector<t_atom> &args) {
    static t_symbol *const empty = gensym("");
    call_values v;
    // All three single values are filled whatever the handler takes. The atom 3 gives f = 3.0, l =
    // 3 and the empty symbol; a message without atoms gives 0.0, 0 and the empty symbol. Only an
    // A_CANT handler can then be refused, and send filters those out beforehand.
    v.f = args.empty() ? 0.0 : atom_float_value(args[0]);
    v.l = args.empty() ? 0 : atom_long_value(args[0]);
    // A number sent to a symbol handler becomes the empty symbol, not null, so the handler can
    // read its text.
    v.sym =
        !args.empty() && args[0].a_type == A_SYM && args[0].a_w.w_sym ? args[0].a_w.w_sym : empty;
    v.atoms = &args;
    call_handler(x, m, selector, v);
}

// The type code of m's argument, A_NOTHING for none.
short first_type(const method_record &m) {
    return m.types.empty() ? short{A_NOTHING} : m.types[0];
}

using plugin_main = int (*)();

// The one step that differs by platform: open the library and find its `main`. Null on failure.
plugin_main open_plugin(const std::string &path, void **handle, std::string *error) {
#if defined(__EMSCRIPTEN__)
    // WebAssembly has no libraries to open; its plug-ins are linked in (link_plugin).
    (void)handle;
    *error = "this build opens no plug-in files: " + path;
    return nullptr;
#elif defined(_WIN32)
    // A name without a separator would be looked up on the DLL search path instead.
    std::string file = path.find_first_of("/\\:") == std::string::npos ? ".\\" + path : path;
    HMODULE lib = LoadLibraryA(file.c_str());
    if (!lib) {
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // FARPROC is a function type of its own; the detour through void (*)() converts it quietly.
    auto entry =
        reinterpret_cast<plugin_main>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "main")));
    if (!entry) {
        // A library without an entry is closed again, so a failed load does not keep it open. The
        // handle is handed over only on success.
        FreeLibrary(lib);
        *error = path + " exports no main";
        return nullptr;
    }
    *handle = lib;
    return entry;
#else
    // A name without a slash would be looked up on the library search path instead.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves the undefined functions here, so a missing one fails the load with a
    // message instead of failing at its first call. RTLD_LOCAL keeps one plug-in's exports, such
    // as main, out of the symbol lookup of libraries loaded later.
    void *lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *why = dlerror();
        *error = why ? why : "cannot load " + path;
        return nullptr;
    }
    auto entry = reinterpret_cast<plugin_main>(dlsym(lib, "main"));
    if (!entry) {
        dlclose(lib);
        *error = path + " exports no main";
        return nullptr;
    }
    *handle = lib;
    return entry;
#endif
}

} // namespace

// Called from signal_state's constructor. The key is an address inside that state, which is why
// the state cannot be copied.
void register_chain(chain_record *chain) {
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    s.chains[&chain->head] = chain;
}

// Takes instances_mutex, so a signal_state must not be destroyed while that lock is held.
void unregister_chain(chain_record *chain) {
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    s.chains.erase(&chain->head);
}

// The lock covers the lookup only. The pointer outlives it because the map owns records through
// unique_ptr, so inserting other instances does not move this one.
instance_record *find_instance(const void *x) {
    if (!x) return nullptr;
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    auto it = s.instances.find(x);
    return it == s.instances.end() ? nullptr : it->second.get();
}

// The registry is not changed after loading, so lookups take no lock. A later registration of a
// selector overrides an earlier one.
const method_record *find_method(const t_class *c, const t_symbol *selector) {
    if (!c) return nullptr;
    // The result points into the vector, so adding a method to the class can invalidate it.
    // Selectors are compared by address and must come from gensym.
    for (auto it = c->methods.rbegin(); it != c->methods.rend(); ++it)
        if (it->selector == selector) return &*it;
    return nullptr;
}

// Releases x's record; call_destructor is false for the record of a constructor that failed.
static void release_instance(t_object *x, bool call_destructor) {
    instance_record *rec = find_instance(x);
    if (!rec) return;
    // The destructor runs while the record is still in the map and with no lock held, so the
    // object can still post messages or be looked up during its own teardown.
    if (call_destructor && rec->cls->destructor) as_handler<handler_none>(rec->cls->destructor)(x);
    api_state &s = state();
    std::unique_ptr<instance_record> owned;
    {
        std::lock_guard lock(s.instances_mutex);
        auto it = s.instances.find(x);
        // The destructor ran unlocked and may have led to this instance being freed already.
        // Looking it up again avoids freeing it twice.
        if (it == s.instances.end()) return;
        owned = std::move(it->second);
        s.instances.erase(it);
        // A failed constructor's record is not counted, since its destructor never had the chance
        // to release the signal state.
        if (owned->signal && call_destructor) ++s.unreleased_signal_states;
    }
    // Done after the locked block, because the signal state's destructor locks instances_mutex
    // again through unregister_chain.
    owned.reset(); // also releases a signal state the object left behind
    // Pairs with the calloc in object_alloc. The host owns this memory, so a class's destructor
    // frees what the object holds but not the object itself.
    std::free(x);
}

// Classes, symbols and loaded plug-ins stay. The addresses are copied out first because
// release_instance takes the same lock and erases from the map being walked.
void reset_api() {
    api_state &s = state();
    std::vector<t_object *> live;
    {
        std::lock_guard lock(s.instances_mutex);
        for (const auto &[p, rec] : s.instances)
            live.push_back(static_cast<t_object *>(const_cast<void *>(p)));
    }
    // Each address is looked up again, as an earlier destructor may have freed a later object. A
    // record whose constructor never finished is released without its destructor.
    for (t_object *x : live)
        if (const instance_record *rec = find_instance(x)) release_instance(x, rec->constructed);
    {
        std::lock_guard lock(s.instances_mutex);
        // Cleared after the releases, which may themselves have raised the count.
        s.unreleased_signal_states = 0;
    }
    std::lock_guard lock(s.console_mutex);
    s.capture = false;
    s.lines.clear();
}

long unreleased_signal_states() {
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    return s.unreleased_signal_states;
}

} // namespace standin::detail

using namespace standin::detail;

// The plug-in operations.
extern "C" {

// Returns the same pointer for the same text for as long as the process runs, as entries are not
// removed; selector comparisons throughout rest on this. Null reads as the empty text.
t_symbol *gensym(const char *text) {
    if (!text) text = "";
    api_state &s = state();
    std::lock_guard lock(s.symbols_mutex);
    auto it = s.symbols.find(text);
    if (it != s.symbols.end()) return &it->second->sym;
    auto entry = std::make_unique<symbol_entry>();
    entry->text = text;
    // Points at the entry's own copy, not at the caller's text, which may be gone later.
    entry->sym.s_name = entry->text.c_str();
    // Taken before the move below leaves entry null.
    t_symbol *sym = &entry->sym;
    s.symbols.emplace(text, std::move(entry));
    return sym;
}

// The class comes back unregistered: find_class and new_instance ignore it until class_register
// gives it a name space. Methods are added to the returned pointer, which stays valid because the
// registry owns the class through unique_ptr.
t_class *class_new(const char *name, method mnew, method mfree, t_host_long size, method mmenu,
                   int type, ...) {
    (void)mmenu;
    std::vector<short> types;
    va_list ap;
    va_start(ap, type);
    // type is the first code and the rest follow as variadic ints. For A_GIMME, A_NOTHING the loop
    // stores one code, reads the closing one and stops.
    for (int t = type; t != A_NOTHING && static_cast<int>(types.size()) < max_type_codes;) {
        types.push_back(static_cast<short>(t));
        t = va_arg(ap, int);
    }
    va_end(ap);
    if (!name || !mnew || size < 0) {
        post_line("class_new: needs a name, a constructor and a size of 0 or more");
        return nullptr;
    }
    if (!types.empty() && !(types.size() == 1 && types[0] == A_GIMME)) {
        post_line(std::string("class_new: ") + name + ": constructor takes A_GIMME or nothing");
        return nullptr;
    }
    auto c = std::make_unique<host_class>();
    c->name = name;
    c->constructor = mnew;
    c->destructor = mfree;
    // The host writes the record's head, so the record is never smaller than it.
    c->size = std::max(static_cast<std::size_t>(size), sizeof(t_object));
    c->constructor_types = std::move(types);
    api_state &s = state();
    std::lock_guard lock(s.registry_mutex);
    s.classes.push_back(std::move(c));
    // Read while the lock is still held, since another thread could append its own class after it.
    return s.classes.back().get();
}

// With A_NOTHING as the first code the list is empty, and the handler takes only the object. The
// arguments are read before anything is checked; a refusal changes nothing in the class.
t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
    std::vector<short> types;
    va_list ap;
    va_start(ap, name);
    for (int t = va_arg(ap, int); t != A_NOTHING;) {
        types.push_back(static_cast<short>(t));
        if (static_cast<int>(types.size()) >= max_type_codes) break;
        t = va_arg(ap, int);
    }
    va_end(ap);
    if (!known_class(c) || !m || !name) {
        post_line("class_addmethod: needs a class, a handler and a selector");
        return err_generic;
    }
    if (!supported_method_types(types)) {
        post_line(c->name + ": class_addmethod \"" + name + "\": type list not supported");
        return err_generic;
    }
    // Appended even when the selector exists already; find_method searches from the back, so the
    // newest entry wins.
    c->methods.push_back({gensym(name), m, std::move(types)});
    return err_none;
}

t_max_err class_register(t_symbol *name_space, t_class *c) {
    // known_class locks the registry itself, so it has to run before the lock below.
    if (!name_space || !known_class(c)) return err_generic;
    api_state &s = state();
    std::lock_guard lock(s.registry_mutex);
    for (const auto &k : s.classes) {
        // The same name may exist in two name spaces. Skipping c itself lets a class be registered
        // again without clashing with its own entry.
        if (k.get() != c && k->name_space == name_space && k->name == c->name) {
            post_line(c->name + ": a class of this name is already registered");
            return err_generic;
        }
    }
    c->name_space = name_space;
    return err_none;
}

// The object starts zero-filled apart from its head. Its record stays unconstructed until
// new_instance sees the constructor return it, and the creator's thread id is how new_instance
// finds it.
void *object_alloc(t_class *c) {
    if (!known_class(c)) return nullptr;
    void *mem = std::calloc(1, c->size);
    if (!mem) return nullptr;
    auto rec = std::make_unique<instance_record>();
    rec->cls = c;
    rec->creator = std::this_thread::get_id();
    auto *x = static_cast<t_object *>(mem);
    x->o_class = c;
    // Read before the record is moved into the map; its address does not change with the move.
    x->o_host = rec.get();
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    s.instances.emplace(mem, std::move(rec));
    return mem;
}

void *object_method(void *x, t_symbol *s, ...) {
    if (!x || !s) return nullptr;
    va_list ap;
    va_start(ap, s);
    // Chains come first: they are not instances and have no class to search. This is the way an
    // object adds its perform routine from within its "dsp64" handler.
    if (chain_record *chain = find_chain(x)) {
        if (s == gensym("dsp_add64")) {
            // The types and order here are the calling convention. The flags must be passed at the
            // full width of t_host_long, because a variadic call does not convert them.
            auto *obj = va_arg(ap, t_object *);
            auto perform = va_arg(ap, t_perfroutine64);
            auto flags = va_arg(ap, t_host_long);
            auto *userparam = va_arg(ap, void *);
            add_perform(chain, obj, perform, flags, userparam);
        } else {
            post_line(std::string("dsp chain: doesn't understand \"") + s->s_name + "\"");
        }
        va_end(ap);
        return nullptr;
    }
    instance_record *rec = find_instance(x);
    const method_record *m = rec ? find_method(rec->cls, s) : nullptr;
    if (!m) {
        va_end(ap);
        post_for(x, "doesn't understand \"%s\"", s->s_name);
        return nullptr;
    }
    // Only the arguments the handler's type takes may be read from the list.
    call_values v;
    switch (first_type(*m)) {
    case A_FLOAT:
        v.f = va_arg(ap, double);
        break;
    case A_LONG:
        v.l = va_arg(ap, t_atom_long);
        break;
    case A_SYM:
        v.sym = va_arg(ap, t_symbol *);
        break;
    case A_CANT:
        // For any other A_CANT selector nothing is read and v stays empty, so call_handler refuses
        // it below.
        if (s == gensym("dsp64")) {
            auto *dsp64 = va_arg(ap, t_object *);
            auto *count = va_arg(ap, short *);
            const double sr = va_arg(ap, double);
            const auto maxvs = va_arg(ap, t_host_long);
            const auto flags = va_arg(ap, t_host_long);
            v.dsp64 = call_values::dsp64_args{dsp64, count, sr, maxvs, flags};
        } else if (s == gensym("assist")) {
            auto *box = va_arg(ap, void *);
            const auto msg = va_arg(ap, t_host_long);
            const auto arg = va_arg(ap, t_host_long);
            auto *dst = va_arg(ap, char *);
            v.assist = call_values::assist_args{box, msg, arg, dst};
        }
        break;
    default:
        break; // A_GIMME has no argument list this form could forward
    }
    va_end(ap);
    // The handler runs directly, without the delivery lock and without setting z_in, unlike a
    // message that comes through send.
    if (!call_handler(static_cast<t_object *>(x), *m, s, v))
        post_for(x, "\"%s\" cannot be called through object_method", s->s_name);
    return nullptr;
}

// The same dispatch for callers that pass every argument as a pointer-wide word. For "dsp_add64"
// the words are the object, the perform routine, the flags and the user pointer, in that order.
void *object_method_imp(void *x, void *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                        void *p6, void *p7, void *p8) {
    (void)p5, (void)p6, (void)p7, (void)p8;
    auto *sel = static_cast<t_symbol *>(s);
    if (!x || !sel) return nullptr;
    if (chain_record *chain = find_chain(x)) {
        if (sel == gensym("dsp_add64"))
            add_perform(chain, static_cast<t_object *>(p1), reinterpret_cast<t_perfroutine64>(p2),
                        static_cast<t_host_long>(reinterpret_cast<intptr_t>(p3)), p4);
        else
            post_line(std::string("dsp chain: doesn't understand \"") + sel->s_name + "\"");
        return nullptr;
    }
    instance_record *rec = find_instance(x);
    const method_record *m = rec ? find_method(rec->cls, sel) : nullptr;
    if (!m) {
        post_for(x, "doesn't understand \"%s\"", sel->s_name);
        return nullptr;
    }
    // Only pointer-wide words pass through this form: no double, so no float and no "dsp64".
    const auto word = [](void *p) {
        // Goes through the signed intptr_t, so a word holding -1 stays -1 where t_host_long is
        // wider than a pointer.
        return static_cast<t_host_long>(reinterpret_cast<intptr_t>(p));
    };
    call_values v;
    // p1 is stored as a number, as a symbol and as the assist box at once; the handler's
    // registered type decides which reading is used. f, atoms and dsp64 stay empty, so handlers
    // that need them are refused.
    v.l = reinterpret_cast<intptr_t>(p1);
    v.sym = static_cast<t_symbol *>(p1);
    v.assist = call_values::assist_args{p1, word(p2), word(p3), static_cast<char *>(p4)};
    if (!call_handler(static_cast<t_object *>(x), *m, sel, v))
        post_for(x, "\"%s\" cannot be called through object_method_imp", sel->s_name);
    return nullptr;
}

// Does the same as post_for, as one variadic function cannot pass its arguments on to another
// except as a va_list. Without a live instance the line has no prefix.
void object_post(t_object *x, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    post_line(prefix_of(x) + text);
}

// The record owns the outlet and frees it with the instance. The returned pointer survives further
// outlets, since the vector holds unique_ptrs. A null type makes an outlet that is not a signal.
void *outlet_new(void *x, const char *type) {
    instance_record *rec = find_instance(x);
    if (!rec) return nullptr;
    bool signal = type && std::strcmp(type, "signal") == 0;
    rec->outlets.push_back(std::make_unique<outlet_record>(outlet_record{signal}));
    if (signal) ++rec->signal_outlets;
    return rec->outlets.back().get();
}

// On an error *c keeps its value, so a caller can set a default first. An atom that is no number
// still succeeds and gives 0; the float 2.9 gives 2.
t_max_err atom_arg_getlong(t_atom_long *c, t_host_long idx, t_host_long ac, const t_atom *av) {
    if (!c || !av || idx < 0 || idx >= ac) return err_generic;
    *c = atom_long_value(av[idx]);
    return err_none;
}

t_max_err atom_arg_getdouble(double *c, t_host_long idx, t_host_long ac, const t_atom *av) {
    if (!c || !av || idx < 0 || idx >= ac) return err_generic;
    *c = atom_float_value(av[idx]);
    return err_none;
}

} // extern "C"

// The driver operations.
namespace standin {

bool load_plugin(const std::string &path, std::string *error) {
    std::string ignored;
    // Lets the code below write a message without testing for null each time.
    if (!error) error = &ignored;
    api_state &s = state();
    std::lock_guard lock(s.load_mutex);
    void *handle = nullptr;
    plugin_main entry = nullptr;
    if (auto linked = s.linked_plugins.find(path); linked != s.linked_plugins.end()) {
        // A linked plug-in's handle is its entry: loading it twice finds it loaded.
        entry = linked->second;
        handle = reinterpret_cast<void *>(entry);
    } else {
        entry = open_plugin(path, &handle, error);
    }
    if (!entry) return false;
    // Opening a library again yields the handle it already has, so its entry runs once and its
    // classes are not registered twice.
    if (std::find(s.plugins.begin(), s.plugins.end(), handle) != s.plugins.end()) return true;
    s.plugins.push_back(handle);
    // Runs with load_mutex held, so an entry must not call load_plugin or link_plugin. Its return
    // value is not used: a plug-in that ran counts as loaded.
    entry();
    return true;
}

// The name is matched against the whole path given to load_plugin and is tried before any file.
// Linking a name again replaces its entry; a null entry is ignored.
void link_plugin(const std::string &name, int (*entry)()) {
    api_state &s = state();
    std::lock_guard lock(s.load_mutex);
    if (entry) s.linked_plugins[name] = entry;
}

t_class *find_class(const char *name_space, const char *name) {
    if (!name_space || !name) return nullptr;
    t_symbol *ns = gensym(name_space);
    api_state &s = state();
    std::lock_guard lock(s.registry_mutex);
    for (const auto &c : s.classes)
        if (c->name_space == ns && c->name == name) return c.get();
    return nullptr;
}

// Lists entries in the order they were added, including those that a later one of the same
// selector overrides.
std::vector<method_entry> class_methods(t_class *c) {
    std::vector<method_entry> out;
    if (!known_class(c)) return out;
    for (const auto &m : c->methods)
        out.push_back({m.selector->s_name, m.types});
    return out;
}

t_object *new_instance(t_class *c, const std::vector<t_atom> &args) {
    if (!known_class(c) || !c->name_space) return nullptr;
    void *made;
    if (c->constructor_types.empty()) {
        made = as_handler<void *(*)()>(c->constructor)();
    } else {
        // A copy, because the constructor receives a writable argv.
        std::vector<t_atom> argv(args);
        short argc = short_count(argv.size());
        made = as_handler<void *(*)(t_symbol *, short, t_atom *)>(c->constructor)(
            gensym(c->name.c_str()), argc, argc ? argv.data() : nullptr);
    }
    // Settle the records this thread allocated in the constructor: the one it returned is the
    // instance; any other would be lost, since the object has no way to free it.
    api_state &s = state();
    std::vector<t_object *> orphans;
    bool found = false;
    {
        std::lock_guard lock(s.instances_mutex);
        for (auto &[p, rec] : s.instances) {
            // Skips finished objects and those that another thread is constructing at this moment.
            if (rec->constructed || rec->creator != std::this_thread::get_id()) continue;
            if (p == made) {
                rec->constructed = true;
                found = true;
            } else {
                // Only collected here, as release_instance needs the lock that this block holds.
                // When a constructor allocates and then returns null, its record ends up here too
                // and is released without the destructor.
                orphans.push_back(static_cast<t_object *>(const_cast<void *>(p)));
            }
        }
    }
    for (t_object *o : orphans)
        release_instance(o, false);
    // A null result is an ordinary failed construction and returns null without a message. A
    // pointer that matches no new record is reported, since the host could not manage its
    // lifetime.
    if (made && !found) {
        post_line(c->name + ": constructor returned an object it did not allocate");
        return nullptr;
    }
    return static_cast<t_object *>(made);
}

// Null, unknown and half-constructed objects are ignored, so freeing a pointer whose record has
// gone does nothing.
void free_instance(t_object *x) {
    instance_record *rec = find_instance(x);
    if (rec && rec->constructed) release_instance(x, true);
}

std::size_t live_instances() {
    api_state &s = state();
    std::lock_guard lock(s.instances_mutex);
    return s.instances.size();
}

// 0 both for an unknown object and for one without a signal state.
int signal_inlets(t_object *x) {
    instance_record *rec = find_instance(x);
    return rec && rec->signal ? static_cast<int>(rec->signal->inlets) : 0;
}

int signal_outlets(t_object *x) {
    instance_record *rec = find_instance(x);
    return rec ? rec->signal_outlets : 0;
}

bool send(t_object *x, t_host_long inlet, const char *selector, const std::vector<t_atom> &args) {
    instance_record *rec = find_instance(x);
    if (!rec) return false;
    t_symbol *sel = gensym(selector);
    const method_record *m = find_method(rec->cls, sel);
    // An A_CANT handler expects C arguments that atoms cannot supply, so a message to it is
    // answered as if the selector did not exist.
    if (!m || (!m->types.empty() && m->types[0] == A_CANT)) {
        post_for(x, "doesn't understand \"%s\"", sel->s_name);
        return false;
    }
    std::lock_guard lock(rec->delivery);
    // Only signal classes begin with a t_pxobject. In any other object this write would land in
    // its own fields or past its end.
    if (rec->cls->signal_class) reinterpret_cast<t_pxobject *>(x)->z_in = inlet;
    deliver(x, *m, sel, args);
    return true;
}

bool assist(t_object *x, t_host_long msg, t_host_long arg, std::string *label) {
    instance_record *rec = find_instance(x);
    const method_record *m = rec ? find_method(rec->cls, gensym("assist")) : nullptr;
    // The cast below assumes the assist signature, so only a handler registered with A_CANT alone
    // is called.
    if (!m || m->types.size() != 1 || m->types[0] != A_CANT) return false;
    // A guard after the 512 bytes catches an object that writes past them.
    std::vector<char> buf(assist_size + assist_guard, assist_fill);
    as_handler<handler_assist>(m->handler)(x, nullptr, msg, arg, buf.data());
    // Checked before the label is read. An object that writes "Hz" and its NUL changes three
    // bytes: the guard is intact, the NUL is found at index 2, and the label becomes "Hz".
    if (std::any_of(buf.begin() + assist_size, buf.end(),
                    [](char ch) { return ch != assist_fill; })) {
        post_for(x, "assist wrote past its %d bytes", static_cast<int>(assist_size));
        return false;
    }
    auto end = buf.begin() + assist_size;
    // Nothing was written, which means no label for this inlet or outlet; it is not reported as an
    // error.
    if (std::all_of(buf.begin(), end, [](char ch) { return ch == assist_fill; })) return false;
    // The search stops at byte 512, so the longest label has 511 characters.
    auto nul = std::find(buf.begin(), end, '\0');
    if (nul == end) {
        post_for(x, "assist left its label unterminated");
        return false;
    }
    if (label) label->assign(buf.begin(), nul);
    return true;
}

// Switching capture off keeps the lines gathered so far; clear_console or reset_api drops them.
void capture_console(bool on) {
    api_state &s = state();
    std::lock_guard lock(s.console_mutex);
    s.capture = on;
}

std::vector<std::string> console_lines() {
    api_state &s = state();
    std::lock_guard lock(s.console_mutex);
    return s.lines;
}

void clear_console() {
    api_state &s = state();
    std::lock_guard lock(s.console_mutex);
    s.lines.clear();
}

} // namespace standin
