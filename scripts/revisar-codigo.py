#!/usr/bin/env python3
"""Checks the rules of the project's C++ code that the compiler does not:

  - no identifier begins with an underscore and a capital letter or holds a double underscore anywhere (both
    reserved to the implementation in every scope), and no name declared at namespace scope begins with an
    underscore;
  - no header says `using namespace`: it would reach every source that includes the header;
  - the layers of the program point one way, host -> app -> pos_core: the core (pos_core) includes nothing of the
    app (app/), and within the app only the screens (app/pantallas), the entry (app/main.cpp) and the tests include
    a screen's header: the state, the platform seams and the shared widgets serve the screens, not the reverse;
  - SQL is written in the core only: no string literal of the app or the host outside their tests holds an SQL
    statement (the files of SQL_PENDIENTE excepted until their statements move behind core functions);
  - a setting of the till's `configuracion` table is reached through its accessor in AJUSTES and nowhere else:
    outside that file (and the tests and benchmarks, which look at the stored file itself) no code calls
    BaseLocal's leerConfig/guardarConfig, and no string literal names a settings key (as the whole literal or
    quoted in SQL text), save as a JSON member's name (`sobre["tarvo_id"]` is a field of a document);
  - the host (host/) knows the app only through its C entry and the plug-in interfaces: no core header
    (pos_core/) and no core include directory;
  - no C++ source file is longer than LIMITE_LINEAS lines;
  - a test file (tests/test_*.cpp) keeps everything after its includes in a namespace named after the file: the
    test files of an area are compiled together, so their file-private helpers must not meet;
  - a `connect` of the app whose lambda reaches the state or the database (names the state, or calls a member of
    its own that does) is `errores::conectar`, or wraps its whole body in `errores::proteger`/`errores::lanzar`:
    such a handler can throw, and no exception may unwind through Qt's signal code;
  - the sources of a library compiled in batches (LOTES) give their file-private names (unnamed namespace or
    `static` at file scope) each to one source only: in a batch two helpers of one name would be one overload
    set, and a call could silently reach the other file's.

    python3 scripts/revisar-codigo.py [repo-root] [--pendientes FILE]

Comments and string literals are not looked at. Names of the platform's own headers that the code must use
(PROPIOS_DEL_SISTEMA) are allowed. With --pendientes, the findings listed in FILE (one per line, as printed) are
known and tolerated: the file shrinks as they are mended and goes away with the last one.
Exit status 1 with the list of findings, 0 when there are none.
"""
import os
import re
import sys

# Libraries whose sources are compiled together in batches (tarvo_por_lotes in CMakeLists.txt).
LOTES = ("app", "pos_core/src")
CARPETAS = ("app", "pos_core", "host", "bench", "fuzz", "herramientas")
EXTENSIONES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
LIMITE_LINEAS = 1000
# Reserved names that belong to the system's headers (Windows annotations, compiler macros).
PROPIOS_DEL_SISTEMA = {"_In_", "_In_opt_", "_Out_", "_Out_opt_", "_Inout_", "_Inout_opt_", "_WIN32", "_WIN64",
                       "_MSC_VER", "_Pragma", "_GNU_SOURCE", "_POSIX_C_SOURCE", "_FILE_OFFSET_BITS",
                       "__attribute__", "__has_include", "__has_cpp_attribute", "__cxa_demangle", "__cplusplus",
                       "__GNUC__", "__clang__", "__linux__", "__APPLE__", "__FILE__", "__LINE__", "__func__",
                       "__declspec", "__stdcall", "__cdecl", "__PRETTY_FUNCTION__", "__has_feature",
                       "__SANITIZE_ADDRESS__", "__SANITIZE_THREAD__", "__COUNTER__", "__lsan_disable",
                       "__lsan_enable"}
# The compiler's built-in functions (__builtin_add_overflow, __builtin_trap, ...).
PREFIJOS_DEL_SISTEMA = ("__builtin_",)
# Sources outside the core that still hold SQL statements of their own, until they move behind core functions.
SQL_PENDIENTE = set()
# The one file that names the settings' keys, and the code that reads and writes the table for it.
AJUSTES = "pos_core/src/db/ajustes.h"
CONFIG_PROPIO = {AJUSTES, "pos_core/src/db/ajustes.cpp", "pos_core/src/db/base_local.h",
                 "pos_core/src/db/base_local.cpp"}
_RE_AJUSTE = re.compile(r'\b(?:Texto|Numero|Marca|MarcaDeUsuario)\s+\w+\s*\{\s*"([^"]+)"\s*\}')


def claves_de_ajustes(raiz):
    """The settings keys the accessor file declares."""
    ruta = os.path.join(raiz, AJUSTES)
    if not os.path.exists(ruta):
        return set()
    with open(ruta, encoding="utf-8") as f:
        return set(_RE_AJUSTE.findall(f.read()))


def _nombra_ajuste(literal, claves):
    """The settings key a string literal names, as its whole text or quoted inside SQL text."""
    texto = contenido(literal)
    # A key of one plain word (rubro, unidades) is also a word of the data, a column's or a unit's name: alone
    # in a literal it is not taken for the setting (the leerConfig/guardarConfig rule still holds it).
    if texto in claves and "_" in texto:
        return texto
    return next((c for c in claves if f"'{c}'" in texto), None)


# A string literal that opens an SQL statement: upper-case keywords as the code writes them, or the shape of a
# statement in any case ("delete" alone is an icon's name, "delete from ventas" is SQL).
_RE_SQL = re.compile(
    r"\s*(?:(?:SELECT|INSERT|UPDATE|DELETE|REPLACE|PRAGMA|CREATE|DROP|ALTER|VACUUM|ATTACH|DETACH|BEGIN|COMMIT|"
    r"ROLLBACK|SAVEPOINT|WITH)\b"
    r"|(?i:select\s.*\sfrom\s|insert\s+(?:or\s+\w+\s+)?into\s|update\s+\w+\s+set\s|delete\s+from\s|"
    r"replace\s+into\s|(?:create|drop)\s+(?:temp\s+|temporary\s+)?(?:table|index|view|trigger)\s|"
    r"alter\s+table\s|pragma\s+\w+\s*(?:[=(;]|$)|vacuum\b))", re.S)

_RE_ID = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_RE_NUM = re.compile(r"\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.']|)*")
_RE_TEXTO = re.compile(r'(?:u8|u|U|L)?R?"')
_RE_CARACTER = re.compile(r"(?:u8|u|U|L)?'")
_RE_DIRECTIVA = re.compile(r"#\s*([A-Za-z_]+)")


def lexico(t):
    """(kind, text, line, directive) of each token; kinds: id, num, str, chr, punct. Comments are dropped;
    `directive` marks the tokens of a preprocessor line."""
    toks = []
    i, n, linea = 0, len(t), 1
    inicio, incluye, directiva = True, False, False

    def poner(tipo, texto):
        toks.append((tipo, texto, linea, directiva))

    while i < n:
        c = t[i]
        if c == "\n":
            inicio, incluye, directiva = True, False, False
            linea += 1
            i += 1
        elif c in " \t\r\f\v":
            i += 1
        elif c == "\\" and t.startswith("\n", i + 1):
            linea += 1
            i += 2
        elif t.startswith("//", i):
            k = t.find("\n", i)
            while k > 0 and t[k - 1] == "\\":
                linea += 1
                k = t.find("\n", k + 1)
            i = n if k < 0 else k
        elif t.startswith("/*", i):
            k = t.find("*/", i + 2)
            k = n if k < 0 else k + 2
            linea += t.count("\n", i, k)
            i = k
        elif c == "#" and inicio and _RE_DIRECTIVA.match(t, i):
            m = _RE_DIRECTIVA.match(t, i)
            directiva = True
            incluye = m.group(1) in ("include", "include_next")
            poner("pp", m.group(1))
            inicio = False
            i = m.end()
        elif incluye and c == "<":
            k = t.find(">", i)
            k = n if k < 0 else k + 1
            poner("str", t[i:k])
            i = k
        elif _RE_TEXTO.match(t, i):
            m = _RE_TEXTO.match(t, i)
            if m.group(0).endswith('R"'):
                p = t.find("(", m.end())
                fin = ")" + t[m.end():p] + '"'
                k = t.find(fin, p)
                k = n if k < 0 else k + len(fin)
            else:
                k = m.end()
                while k < n and t[k] not in '"\n':
                    k += 2 if t[k] == "\\" else 1
                k += 1
            poner("str", t[i:k])
            linea += t.count("\n", i, k)
            i = k
        elif _RE_CARACTER.match(t, i):
            k = _RE_CARACTER.match(t, i).end()
            while k < n and t[k] not in "'\n":
                k += 2 if t[k] == "\\" else 1
            poner("chr", t[i:k + 1])
            i = k + 1
        elif c.isalpha() or c == "_":
            m = _RE_ID.match(t, i)
            poner("id", m.group(0))
            i = m.end()
        elif c.isdigit() or (c == "." and t[i + 1:i + 2].isdigit()):
            m = _RE_NUM.match(t, i)
            poner("num", m.group(0))
            i = m.end()
        else:
            op = "::" if t.startswith("::", i) else "->" if t.startswith("->", i) else c
            poner("punct", op)
            i += len(op)
        if c not in " \t\r\f\v\n\\":
            inicio = False
    return toks


def _es_espacio(cabeza):
    """Whether the `{` after these tokens opens a namespace (or an extern "C" block)."""
    textos = [x[1] for x in cabeza]
    return "namespace" in textos or (len(cabeza) >= 2 and textos[0] == "extern" and cabeza[1][0] == "str")


def nombres_de_espacio(toks):
    """(name, line) of every name that begins with `_` and is declared at namespace scope: free functions,
    variables, types, aliases, namespaces."""
    hallados = []
    pila = []  # True for a namespace block
    cabeza = []
    prof = 0
    visto_paren = False
    codigo = [x for x in toks if not x[3]]
    for k, (tipo, texto, linea, _) in enumerate(codigo):
        if tipo == "punct" and texto == "{":
            pila.append(_es_espacio(cabeza))
            cabeza, prof, visto_paren = [], 0, False
            continue
        if tipo == "punct" and texto == "}":
            if pila:
                pila.pop()
            cabeza, prof, visto_paren = [], 0, False
            continue
        if tipo == "punct" and texto == ";":
            cabeza, prof, visto_paren = [], 0, False
            continue
        if tipo == "id" and texto.startswith("_") and not texto.startswith("__") and all(pila) and prof == 0 and not visto_paren:
            anterior = cabeza[-1][1] if cabeza else ""
            siguiente = codigo[k + 1][1] if k + 1 < len(codigo) else ""
            tipo_o_espacio = anterior in ("class", "struct", "union", "enum", "namespace") or (
                anterior == "using" and siguiente == "=")
            declarado = siguiente in ("(", "=", ";", "{", "[", ",") and anterior not in (".", "->", "::", "~")
            primero = cabeza[0][1] if cabeza else ""
            if tipo_o_espacio or (declarado and primero not in ("using", "friend", "return", "static_assert")):
                hallados.append((texto, linea))
        if tipo == "punct" and texto in "([":
            if prof == 0 and texto == "(":
                visto_paren = True
            prof += 1
        elif tipo == "punct" and texto in ")]":
            prof -= 1
        cabeza.append((tipo, texto, linea))
    return hallados


def envuelto(toks, nombre):
    """Whether the code outside preprocessor lines is one `namespace <nombre> { ... }`."""
    codigo = [t for tipo, t, _, directiva in toks if not directiva]
    if codigo[:3] != ["namespace", nombre, "{"]:
        return False
    nivel = 0
    for k, t in enumerate(codigo[2:], 2):
        nivel += {"{": 1, "}": -1}.get(t, 0)
        if nivel == 0:
            return k == len(codigo) - 1
    return False


# Words that begin a declaration but name nothing of the source.
PALABRAS_CLAVE = {"operator", "decltype", "alignas", "noexcept", "static_assert", "sizeof", "return", "const",
                  "constexpr", "static", "inline", "struct", "class", "enum", "union", "template", "typename",
                  "using", "namespace", "extern", "if", "while", "for", "switch", "Q_OBJECT", "Q_DECLARE_METATYPE"}


def privados_de(toks):
    """(name, line) of every name a source declares for itself alone: at namespace scope inside an unnamed
    namespace, or `static` at file scope."""
    codigo = [(tipo, t, linea) for tipo, t, linea, directiva in toks if not directiva]
    r = []
    pila = []          # 'ns' (named), 'anon', 'bloque'
    parens = 0
    decl = []          # tokens of the declaration being read at namespace scope
    cerrado = None
    k = 0
    while k < len(codigo):
        tipo, t, linea = codigo[k]
        en_ns = all(p in ('ns', 'anon') for p in pila)
        if t == 'namespace' and en_ns:
            j = k + 1
            while j < len(codigo) and codigo[j][1] not in ('{', ';', '='):
                j += 1
            if j < len(codigo) and codigo[j][1] == '{':
                pila.append('anon' if j == k + 1 else 'ns')
                decl = []
                k = j + 1
                continue
        if t == '(':
            parens += 1
        elif t == ')':
            parens -= 1
        if t == '{' and parens == 0:
            if en_ns:
                anotar(decl, pila, r)
            pila.append('bloque')
            decl = [] if en_ns else decl
        elif t == '}' and parens == 0:
            if pila:
                cerrado = pila.pop()
            if cerrado == 'bloque' and all(p in ('ns', 'anon') for p in pila):
                # a function body ends its declaration; an initializer's brace goes on to its ';'
                if k + 1 < len(codigo) and codigo[k + 1][1] not in (';', ',', ')', '(', '.', '-'):
                    decl = []
            else:
                decl = []
        elif t == ';' and parens == 0 and en_ns:
            anotar(decl, pila, r)
            decl = []
        elif en_ns:
            decl.append((tipo, t, linea))
        k += 1
    return r


def anotar(decl, pila, r):
    """Adds to r the name a declaration at namespace scope gives, when it is file-private."""
    if not decl:
        return
    privado = 'anon' in pila or (not pila and decl[0][1] == 'static')
    if not privado:
        return
    textos = [t for _, t, _ in decl]
    if textos[:2] == ['using', 'namespace'] or textos[:1] == ['friend']:
        return
    nombre = None
    for i, (tipo, t, linea) in enumerate(decl):
        if t in ('=',):
            break
        if tipo != 'id' or t in PALABRAS_CLAVE:
            continue
        previo = decl[i - 1][1] if i else ''
        if previo in ('struct', 'class', 'enum', 'union'):
            nombre = (t, linea); break
        if previo == '::':
            continue
        sig = decl[i + 1][1] if i + 1 < len(decl) else ';'
        if sig in ('(', '=', '[', ';', '{', ':'):
            nombre = (t, linea)
            if sig == '(':
                break
    if nombre and nombre[0] not in ('override', 'final'):
        r.append(nombre)


def contenido(literal):
    """The characters a string literal's token holds, without its prefix, quotes or raw delimiters."""
    m = _RE_TEXTO.match(literal)
    cuerpo = literal[m.end():] if m else literal
    if m and m.group(0).endswith('R"'):
        p = cuerpo.find("(")
        return cuerpo[p + 1:cuerpo.rfind(")")]
    return cuerpo[:-1] if cuerpo.endswith('"') else cuerpo


def reservado(t):
    """Whether an identifier is one the implementation keeps for itself and not one of the system's own."""
    if t in PROPIOS_DEL_SISTEMA or t.startswith(PREFIJOS_DEL_SISTEMA):
        return False
    return bool(re.match(r"_[A-Z]", t)) or "__" in t


def incluye_del_nucleo_la_app(raiz, ruta, incluido):
    """Whether a core source's quoted include names a header of the app and none of the core or the tests'."""
    if incluido.startswith("app/"):
        return True
    propios = [os.path.dirname(ruta)] + [os.path.join(raiz, d) for d in ("pos_core/src", "pos_core", "pruebas")]
    if any(os.path.exists(os.path.join(d, incluido)) for d in propios):
        return False
    return os.path.exists(os.path.join(raiz, "app", incluido))


def archivos(raiz):
    for c in CARPETAS:
        for d, subdirs, fs in os.walk(os.path.join(raiz, c)):
            subdirs[:] = sorted(s for s in subdirs if s not in ("build", ".git"))
            for f in sorted(fs):
                yield os.path.join(d, f)


# Words that name the state of the app or the database: a handler that reaches them can fail on a full disk, a
# closed file or a lost connection.
_RE_ESTADO = re.compile(r"(?:_?estado|_est|EstadoApp|AlcanceApp|_pos|_base|BaseLocal)")


def _cierre(codigo, k, abre, cierra):
    """The index of the token that closes the bracket opened at k."""
    nivel = 0
    for j in range(k, len(codigo)):
        if codigo[j][1] == abre:
            nivel += 1
        elif codigo[j][1] == cierra:
            nivel -= 1
            if nivel == 0:
                return j
    return len(codigo)


def _funciones(codigo):
    """(class, name, body tokens) of every member function a source defines outside its class."""
    r = []
    k = 0
    while k + 3 < len(codigo):
        if (codigo[k][0] == "id" and codigo[k + 1][1] == "::" and codigo[k + 2][0] == "id"
                and codigo[k + 3][1] == "(" and (k == 0 or codigo[k - 1][1] not in ("::", ".", "->"))):
            j = _cierre(codigo, k + 3, "(", ")") + 1
            while j < len(codigo) and codigo[j][1] in ("const", "override", "noexcept", "final", "&"):
                j += 1
            if j < len(codigo) and codigo[j][1] == ":":  # a constructor's initializers
                j = next((m for m in range(j, len(codigo)) if codigo[m][1] == "{" and codigo[m - 1][1] == ")"), j)
            if j < len(codigo) and codigo[j][1] == "{":
                fin = _cierre(codigo, j, "{", "}")
                r.append((codigo[k][1], codigo[k + 2][1], codigo[j + 1:fin]))
                k = fin
                continue
        k += 1
    return r


def _llamadas(cuerpo):
    """Names of the functions a body calls on its own object (`f(...)` or `this->f(...)`)."""
    r = set()
    for i in range(len(cuerpo) - 1):
        if cuerpo[i][0] == "id" and cuerpo[i + 1][1] == "(":
            antes = cuerpo[i - 1][1] if i else ""
            if antes not in (".", "->", "::") or (antes == "->" and i > 1 and cuerpo[i - 2][1] == "this"):
                r.add(cuerpo[i][1])
    return r


def _toca_estado(cuerpo):
    return any(tipo == "id" and _RE_ESTADO.fullmatch(t) for tipo, t, _ in cuerpo)


def alcance_del_estado(fuentes):
    """From {source: code tokens}: the (class, member) pairs whose body reaches the state or the database, itself
    or through other members of its class, and the classes each source defines members of."""
    cuerpos, clases = {}, {}
    for rel, codigo in fuentes.items():
        for clase, nombre, cuerpo in _funciones(codigo):
            cuerpos.setdefault((clase, nombre), []).append(cuerpo)
            clases.setdefault(rel, set()).add(clase)
    alcanzan = {k for k, cs in cuerpos.items() if any(_toca_estado(c) for c in cs)}
    crece = True
    while crece:
        crece = False
        for k, cs in cuerpos.items():
            if k not in alcanzan and any((k[0], n) in alcanzan for c in cs for n in _llamadas(c)):
                alcanzan.add(k)
                crece = True
    return alcanzan, clases


def fuentes_de_la_app(raiz):
    """{source: code tokens} of the app's sources outside its tests."""
    r = {}
    for d, subdirs, fs in os.walk(os.path.join(raiz, "app")):
        subdirs[:] = sorted(s for s in subdirs if s not in ("build", ".git", "tests"))
        for nombre in sorted(fs):
            if nombre.endswith(".cpp"):
                ruta = os.path.join(d, nombre)
                with open(ruta, encoding="utf-8", errors="replace") as f:
                    toks = lexico(f.read())
                r[os.path.relpath(ruta, raiz).replace(os.sep, "/")] = [
                    (tipo, t, linea) for tipo, t, linea, directiva in toks if not directiva]
    return r


def conexiones_sin_conectar(codigo, clases, alcanzan):
    """(line) of every `connect` whose lambda reaches the state or the database, directly or through a member of a
    class this source defines, without being protected at its edge."""
    r = []
    for k in range(len(codigo) - 1):
        if codigo[k][1] != "connect" or codigo[k + 1][1] != "(":
            continue
        fin = _cierre(codigo, k + 1, "(", ")")
        j = k + 2
        while j < fin:
            if codigo[j][1] in ("(", "{"):
                j = _cierre(codigo, j, codigo[j][1], ")" if codigo[j][1] == "(" else "}") + 1
                continue
            if codigo[j][1] == "[" and codigo[j - 1][1] in (",", "("):
                cuerpo_ini = j = _cierre(codigo, j, "[", "]") + 1
                while cuerpo_ini < fin and codigo[cuerpo_ini][1] != "{":
                    if codigo[cuerpo_ini][1] == "(":
                        cuerpo_ini = _cierre(codigo, cuerpo_ini, "(", ")")
                    cuerpo_ini += 1
                cuerpo_fin = _cierre(codigo, cuerpo_ini, "{", "}")
                cuerpo = codigo[cuerpo_ini + 1:cuerpo_fin]
                textos = [t for _, t, _ in cuerpo[:4]]
                protegido = (textos in (["errores", "::", "proteger", "("], ["errores", "::", "lanzar", "("])
                             and _cierre(cuerpo, 3, "(", ")") == len(cuerpo) - 2 and cuerpo[-1][1] == ";")
                if not protegido and (_toca_estado(cuerpo) or any(
                        (c, n) in alcanzan for n in _llamadas(cuerpo) for c in clases)):
                    r.append(codigo[k][2])
                j = cuerpo_fin + 1
                continue
            j += 1
    return r


def revisar(raiz, solo=None):
    """The findings in the sources under raiz; with solo (paths relative to raiz), in those files only."""
    hallazgos = []
    privados = {}  # (batched library, file-private name) -> (source, line) of its first definition
    alcance = None  # what reaches the state, read from the app's sources when the first of them is checked
    nucleo = os.path.join(raiz, "pos_core")
    claves = claves_de_ajustes(raiz)
    for ruta in archivos(raiz) if solo is None else (os.path.join(raiz, r) for r in solo):
        rel = os.path.relpath(ruta, raiz).replace(os.sep, "/")
        if rel.startswith("host/") and os.path.basename(ruta) == "CMakeLists.txt":
            with open(ruta, encoding="utf-8") as f:
                for n, l in enumerate(f, 1):
                    if "pos_core" in l.split("#", 1)[0]:
                        hallazgos.append(f"{rel}:{n}: the host reaches into pos_core (only app/plataforma crosses)")
        if not ruta.endswith(EXTENSIONES):
            continue
        with open(ruta, encoding="utf-8", errors="replace") as f:
            texto = f.read()
        lineas = texto.count("\n") + (0 if texto.endswith("\n") or not texto else 1)
        if lineas > LIMITE_LINEAS:
            hallazgos.append(f"{rel}: {lineas} lines (more than {LIMITE_LINEAS}; split it)")
        toks = lexico(texto)
        vistos = set()
        for tipo, t, linea, _ in toks:
            if tipo == "id" and reservado(t) and t not in vistos:
                vistos.add(t)
                hallazgos.append(f"{rel}:{linea}: reserved identifier {t}")
        if ruta.endswith((".h", ".hpp")):
            for k in range(len(toks) - 1):
                if toks[k][1] == "using" and toks[k + 1][1] == "namespace" and toks[k][0] == "id":
                    hallazgos.append(f"{rel}:{toks[k][2]}: a header says using namespace")
        if rel.startswith(("app/", "host/")) and "/tests/" not in rel and rel not in SQL_PENDIENTE:
            for tipo, t, linea, directiva in toks:
                if tipo == "str" and not directiva and _RE_SQL.match(contenido(t)):
                    hallazgos.append(f"{rel}:{linea}: SQL outside the core ({contenido(t)[:40].strip()})")
        if (rel.startswith(("app/", "pos_core/", "host/", "herramientas/")) and "/tests/" not in rel
                and rel not in CONFIG_PROPIO):
            for k, (tipo, t, linea, directiva) in enumerate(toks):
                if tipo == "id" and t in ("leerConfig", "guardarConfig"):
                    hallazgos.append(f"{rel}:{linea}: a setting read or written past its accessor ({t})")
                elif tipo == "str" and not directiva:
                    clave = _nombra_ajuste(t, claves)
                    miembro = 0 < k < len(toks) - 1 and toks[k - 1][1] == "[" and toks[k + 1][1] == "]"
                    if clave and not miembro:
                        hallazgos.append(f"{rel}:{linea}: the settings key {clave} outside {AJUSTES}")
        for t, linea in nombres_de_espacio(toks):
            if t not in vistos:
                vistos.add(t)
                hallazgos.append(f"{rel}:{linea}: namespace-scope name {t} begins with an underscore")
        if rel.startswith("app/") and "/tests/" not in rel:
            if alcance is None:
                alcance = alcance_del_estado(fuentes_de_la_app(raiz))
            codigo = [(tipo, t, linea) for tipo, t, linea, directiva in toks if not directiva]
            for linea in conexiones_sin_conectar(codigo, alcance[1].get(rel, set()), alcance[0]):
                hallazgos.append(f"{rel}:{linea}: a connect whose lambda reaches the state or the database "
                                 "(use errores::conectar)")
        lote = next((l for l in LOTES if rel.startswith(l + "/")), None)
        if lote and ruta.endswith(".cpp") and "/tests/" not in rel:
            for nombre, linea in privados_de(toks):
                otro = privados.setdefault((lote, nombre), (rel, linea))
                if otro[0] != rel:
                    hallazgos.append(f"{rel}:{linea}: file-private name {nombre} also in {otro[0]} (compiled together)")
        if re.search(r"(^|/)tests/test_\w+\.cpp$", rel) and not envuelto(toks, os.path.basename(ruta)[:-4]):
            hallazgos.append(f"{rel}: its code after the includes is not all inside namespace {os.path.basename(ruta)[:-4]}")
        for k, (tipo, t, linea, _) in enumerate(toks):
            if tipo != "pp" or t not in ("include", "include_next") or k + 1 >= len(toks):
                continue
            incluido = toks[k + 1][1].strip('"<>')
            pantalla = incluido.startswith("pantallas/") or "/pantallas/" in incluido
            if (pantalla and rel.startswith("app/") and not rel.startswith(("app/pantallas/", "app/tests/"))
                    and rel != "app/main.cpp"):
                hallazgos.append(f"{rel}:{linea}: a layer under the screens includes the screen header {incluido}")
            if (rel.startswith("pos_core/") and toks[k + 1][1].startswith('"')
                    and incluye_del_nucleo_la_app(raiz, ruta, incluido)):
                hallazgos.append(f"{rel}:{linea}: the core includes the app's header {incluido}")
            if rel.startswith("host/") and toks[k + 1][1].startswith('"'):
                propio = [os.path.join(os.path.dirname(ruta), incluido)] + [
                    os.path.join(raiz, "host", d, incluido) for d in ("comun", "linux", "win32")] + [
                    os.path.join(raiz, "app", incluido), os.path.join(raiz, "pruebas", incluido)]
                del_nucleo = any(os.path.exists(os.path.join(nucleo, d, incluido)) for d in ("src", "."))
                if "pos_core" in incluido or (del_nucleo and not any(os.path.exists(p) for p in propio)):
                    hallazgos.append(f"{rel}:{linea}: the host includes the core header {incluido}")
    return hallazgos


def _clave(h):
    """A finding as tolerated: a name wherever it is used, a file whatever its length or line numbers."""
    m = re.search(r": (reserved identifier \S+|namespace-scope name \S+)", h)
    if m:
        return m.group(1)
    if re.search(r": \d+ lines \(", h):
        return h.split(":")[0] + f": longer than {LIMITE_LINEAS} lines"
    return re.sub(r"^([^:]+):\d+:", r"\1:", h)


def main():
    args = sys.argv[1:]
    pendientes = set()
    if "--pendientes" in args:
        k = args.index("--pendientes")
        archivo = args[k + 1]
        del args[k:k + 2]
        if os.path.exists(archivo):
            with open(archivo, encoding="utf-8") as f:
                pendientes = {_clave(l.strip()) for l in f if l.strip() and not l.startswith("#")}
    raiz = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    hallazgos = [h for h in revisar(raiz) if _clave(h) not in pendientes]
    if hallazgos:
        print("The code breaks these rules:")
        for h in hallazgos:
            print("  " + h)
        sys.exit(1)
    print("The code keeps the naming, layering, SQL, settings and file-size rules.")


if __name__ == "__main__":
    main()
