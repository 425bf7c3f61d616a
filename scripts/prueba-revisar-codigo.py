#!/usr/bin/env python3
"""Plants each fault the code rules check (revisar-codigo.py) is there to catch in a copy of the sources, one
at a time, and shows the check finds it; the untouched copy passes, so a finding is the planted fault's. Each
planted file is checked alone (the whole tree is read once per command run, which the last test does).

    python3 scripts/prueba-revisar-codigo.py [repo-root]
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.dirname(AQUI)
SCRIPT = os.path.join(AQUI, "revisar-codigo.py")

_spec = importlib.util.spec_from_file_location("revisar_codigo", SCRIPT)
revisar_codigo = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(revisar_codigo)

# (what is planted, file of the copy, text added at its end, words the finding must hold)
FALLAS = [
    ("a double underscore inside a name", "pos_core/src/plantada.cpp",
     "namespace pos {\nint cuenta__total = 0;\n}\n", "reserved identifier cuenta__total"),
    ("a double underscore at a name's end", "app/widgets/plantada.h",
     "#pragma once\nstruct Marca { int valor__; };\n", "reserved identifier valor__"),
    ("a double underscore at a name's start", "host/comun/plantada.cpp",
     "static int __guardia = 0;\n", "reserved identifier __guardia"),
    ("using namespace in a header", "pos_core/src/plantada.h",
     "#pragma once\n#include <string>\nusing namespace std;\n", "a header says using namespace"),
    ("using namespace inside a namespace of a header", "app/plataforma/plantada.h",
     "#pragma once\nnamespace plataforma {\nusing namespace std::chrono;\n}\n", "a header says using namespace"),
    ("the state includes a screen", "app/estado.h",
     '\n#include "pantallas/caja/tarvo.h"\n', "includes the screen header pantallas/caja/tarvo.h"),
    ("a platform seam includes a screen", "app/plataforma/plantada.cpp",
     '#include "pantallas/arranque/inicio.h"\n', "includes the screen header pantallas/arranque/inicio.h"),
    ("a platform seam reaches a screen by a relative path", "app/plataforma/plantada.cpp",
     '#include "../pantallas/ventas/ventas.h"\n', "includes the screen header ../pantallas/ventas/ventas.h"),
    ("a shared widget includes a screen", "app/widgets/plantada.cpp",
     '#include "pantallas/marco/marco.h"\n', "includes the screen header pantallas/marco/marco.h"),
    ("the core includes the app's state", "pos_core/src/plantada.cpp",
     '#include "estado.h"\n', "the core includes the app's header estado.h"),
    ("the core includes a shared widget", "pos_core/src/db/plantada.cpp",
     '#include "widgets/comunes.h"\n', "the core includes the app's header widgets/comunes.h"),
    ("a core test includes a screen", "pos_core/tests/apoyo_plantado.h",
     '#pragma once\n#include "app/pantallas/caja/tarvo.h"\n', "the core includes the app's header app/pantallas/caja/tarvo.h"),
    ("a query in a screen", "app/pantallas/plantada.cpp",
     'const char* consulta = "SELECT nombre FROM productos WHERE id = ?";\n', "SQL outside the core"),
    ("a statement in a widget, in lower case", "app/widgets/plantada.cpp",
     'auto s = QStringLiteral("delete from ventas where folio = ?");\n', "SQL outside the core"),
    ("a pragma in the state", "app/plantada.cpp",
     'void f(Conexion& c) { c.ejecutar("PRAGMA journal_mode = WAL;"); }\n', "SQL outside the core"),
    ("a raw-string schema in the host", "host/linux/plantada.cpp",
     'const char* e = R"(\n  CREATE TABLE x (id INTEGER);\n)";\n', "SQL outside the core"),
    ("an insert in a second literal of a call", "app/plataforma/plantada.cpp",
     'void g() { ejecutar(db, "INSERT INTO configuracion (clave, valor) VALUES (?, ?)"); }\n',
     "SQL outside the core"),
    ("a connect whose lambda reads the state", "app/pantallas/plantada.cpp",
     "void Plantada::armar() {\n"
     "    connect(_boton, &QPushButton::clicked, this, [this] { _estado.pos().ventas(); });\n}\n",
     "a connect whose lambda reaches the state or the database"),
    ("a connect whose lambda calls a member that queries", "app/pantallas/plantada.cpp",
     "void Plantada::consultar() { lista = _estado.pos().productos().todos(); }\n"
     "void Plantada::filtrar(const QString& t) { _texto = t; consultar(); }\n"
     "void Plantada::armar() {\n    QObject::connect(_campo, &QLineEdit::textChanged, this,\n"
     "                     [this](const QString& t) { filtrar(t); });\n}\n",
     "a connect whose lambda reaches the state or the database"),
    ("a lambda that protects only part of its body", "app/widgets/plantada.cpp",
     "Plantada::Plantada(EstadoApp& estado) : _estado(estado) {\n"
     "    connect(_boton, &QPushButton::clicked, this, [this] {\n"
     "        errores::proteger([this] { _estado.huboCambios(); });\n        _estado.huboCambios();\n    });\n}\n",
     "a connect whose lambda reaches the state or the database"),
    ("a settings key read in a screen", "app/pantallas/plantada.cpp",
     'QString f(BaseLocal& b) { return *b.leerConfig(QStringLiteral("nombre_tienda")); }\n',
     "the settings key nombre_tienda outside"),
    ("the raw settings write in the core, with a key from elsewhere", "pos_core/src/db/plantada.cpp",
     'void f(BaseLocal& b, const QString& k) { b.guardarConfig(k, std::nullopt); }\n',
     "a setting read or written past its accessor (guardarConfig)"),
    ("a settings key kept in a constant of the core", "pos_core/src/plantada.cpp",
     'const QString kFolio = QStringLiteral("ultimo_folio");\n', "the settings key ultimo_folio outside"),
    ("a settings key quoted in SQL text", "app/plataforma/plantada.cpp",
     'const char* q = "UPDATE configuracion SET valor = NULL WHERE clave = \'supabase_sesion\'";\n',
     "the settings key supabase_sesion outside"),
    ("a user's settings key prefix in the state", "app/plantada.cpp",
     'QString k(const QString& id) { return QStringLiteral("pin_cambiado_") + id; }\n',
     "the settings key pin_cambiado_ outside"),
]

# Texts that look like SQL to a careless eye and are not: they must not be findings.
INOCENTES = [
    ("an icon's ligature name", "app/widgets/plantado_bien.h",
     '#pragma once\ninline const char* icono = "delete";\ninline const char* otro = "update";\n'),
    ("a sentence of the interface", "app/pantallas/plantado_bien.cpp",
     'const char* m = "Seleccione un producto para actualizar su precio";\n'),
    ("SQL in a comment and in a test", "app/tests/apoyo_plantado_bien.h",
     '#pragma once\n// SELECT * FROM ventas\ninline const char* q = "SELECT count(*) FROM ventas";\n'),
    ("the compiler's own names", "pos_core/src/plantado_bien.cpp",
     'int f(int a, int b) { int r; if (__builtin_add_overflow(a, b, &r)) __builtin_trap(); return r; }\n'
     '#if __has_include(<version>)\n#endif\n'),
    ("a double underscore inside a string", "app/widgets/plantado_bien.cpp",
     'const char* clave = "__crear__";\n'),
    ("using namespace in a source", "app/widgets/plantado_bien2.cpp",
     "using namespace std::chrono_literals;\n"),
    ("the entry and a screen include screens", "app/pantallas/plantado_bien2.cpp",
     '#include "pantallas/caja/tarvo.h"\n'),
    ("connects that never reach the state, or catch at their edge", "app/pantallas/plantado_bien.cpp",
     "void Plantada::consultar() { lista = _estado.pos().productos().todos(); }\n"
     "void Plantada::armar() {\n"
     "    connect(_a, &QLineEdit::textChanged, this, [this](const QString& t) { _b->setText(t); });\n"
     "    errores::conectar(_a, &QPushButton::clicked, this, [this] { consultar(); });\n"
     "    connect(_c, &QPushButton::clicked, this, [this] { errores::proteger([this] { consultar(); }); });\n"
     "    connect(_d, &QPushButton::clicked, this, [this] { errores::lanzar(_guardar(_estado)); });\n}\n"),
    ("a document's member named like a setting", "pos_core/src/db/plantado_bien.cpp",
     'void f(Json& sobre) { sobre["tarvo_id"] = "x"; }\n'),
    ("a word of the data that is also a one-word key", "pos_core/src/excel/plantado_bien.cpp",
     'const char* columna = "rubro";\nconst char* unidad = "unidades";\n'),
    ("a test reads the stored settings", "app/tests/apoyo_plantado_bien2.h",
     '#pragma once\ninline auto k = [](BaseLocal& b) { return b.leerConfig("ultimo_folio"); };\n'),
]


class RevisarCodigo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="revisar-codigo-")
        cls.copia = cls.tmp.name
        ignorar = shutil.ignore_patterns("build", ".git", "*.png", "*.xlsx", "*.pdf", "*.db", "*.sqlite")
        for c in revisar_codigo.CARPETAS + ("pruebas",):
            if os.path.isdir(os.path.join(RAIZ, c)):
                shutil.copytree(os.path.join(RAIZ, c), os.path.join(cls.copia, c), ignore=ignorar)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def plantar(self, ruta, texto):
        """Adds texto to a file of the copy (a new one when it does not exist) until the test ends."""
        destino = os.path.join(self.copia, ruta)
        antes = None
        if os.path.exists(destino):
            with open(destino, encoding="utf-8") as f:
                antes = f.read()
        os.makedirs(os.path.dirname(destino), exist_ok=True)
        with open(destino, "a", encoding="utf-8") as f:
            f.write(texto)

        def deshacer():
            if antes is None:
                os.remove(destino)
            else:
                with open(destino, "w", encoding="utf-8") as f:
                    f.write(antes)
        self.addCleanup(deshacer)

    def test_cada_falla_plantada_se_halla(self):
        for nombre, ruta, texto, hallazgo in FALLAS:
            with self.subTest(nombre):
                self.plantar(ruta, texto)
                hallazgos = revisar_codigo.revisar(self.copia, [ruta])
                self.doCleanups()
                self.assertTrue(any(h.startswith(ruta) and hallazgo in h for h in hallazgos),
                                f"{nombre}: {ruta} not reported with '{hallazgo}': {hallazgos}")

    def test_lo_que_solo_se_parece_a_una_falla_pasa(self):
        for nombre, ruta, texto in INOCENTES:
            with self.subTest(nombre):
                self.plantar(ruta, texto)
                hallazgos = revisar_codigo.revisar(self.copia, [ruta])
                self.doCleanups()
                self.assertEqual(hallazgos, [], nombre)

    def test_el_comando_termina_en_falla_con_lo_plantado(self):
        limpio = subprocess.run([sys.executable, SCRIPT, self.copia], capture_output=True, text=True)
        self.assertEqual(limpio.returncode, 0, limpio.stdout)
        self.plantar("app/estado.cpp", '\n#include "pantallas/arranque/inicio.h"\n')
        sucio = subprocess.run([sys.executable, SCRIPT, self.copia], capture_output=True, text=True)
        self.assertEqual(sucio.returncode, 1)
        self.assertIn("app/estado.cpp", sucio.stdout)


if __name__ == "__main__":
    unittest.main()
