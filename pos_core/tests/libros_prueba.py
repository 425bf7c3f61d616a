#!/usr/bin/python3
"""Builds workbook fixtures for the spreadsheet tests, and reads workbooks back independently.

    libros_prueba.py hacer KIND OUT   writes one fixture
    libros_prueba.py leer IN          prints the workbook as JSON (openpyxl)
"""
import datetime
import json
import sys
import os
import zipfile

TIPOS = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""

RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

# Laid out the way LibreOffice Calc saves a sheet: an empty first sheet, the data on the second one
# (reached through a relationship whose id is not the sheet's position), rich text with a phonetic hint,
# cached formula results, a date through a custom format, a boolean and an error value.
LIBRO_LO = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<fileVersion appName="Calc"/><workbookPr backupFile="false" showObjects="all" date1904="false"/>
<bookViews><workbookView activeTab="1"/></bookViews>
<sheets><sheet name="Notas" sheetId="1" state="visible" r:id="rId3"/><sheet name="Productos" sheetId="2" state="visible" r:id="rId2"/></sheets>
<calcPr iterateCount="100" refMode="A1" iterate="false" iterateDelta="0.001"/>
</workbook>"""

LIBRO_LO_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>"""

ESTILOS_LO = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="General"/><numFmt numFmtId="165" formatCode="DD/MM/YYYY"/></numFmts>
<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>
<cellStyleXfs count="2"><xf numFmtId="165"/><xf numFmtId="0"/></cellStyleXfs>
<cellXfs count="3"><xf numFmtId="164" fontId="0" xfId="0"/><xf numFmtId="165" fontId="0" xfId="0" applyNumberFormat="true"/><xf numFmtId="3" fontId="0" xfId="0"/></cellXfs>
</styleSheet>"""

TEXTOS_LO = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="12" uniqueCount="12">
<si><t xml:space="preserve">Código</t></si><si><t xml:space="preserve">Producto</t></si>
<si><t xml:space="preserve">Unidad</t></si><si><t xml:space="preserve">Stock</t></si>
<si><t xml:space="preserve">Precio</t></si><si><t xml:space="preserve">Vence</t></si>
<si><t xml:space="preserve">A-1</t></si>
<si><r><rPr><b val="true"/></rPr><t xml:space="preserve">Pan </t></r><r><t xml:space="preserve">amasado</t></r><rPh sb="0" eb="1"><t>pan</t></rPh></si>
<si><t xml:space="preserve">Kilo</t></si><si><t xml:space="preserve">A-2</t></si>
<si><t xml:space="preserve">Bebida</t></si><si><t xml:space="preserve">Activo</t></si>
</sst>"""

HOJA_LO_VACIA = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1" s="1" customFormat="true"><c r="A1" s="1"/></row></sheetData></worksheet>"""

HOJA_LO = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheetPr filterMode="false"><pageSetUpPr fitToPage="false"/></sheetPr><dimension ref="A1:G3"/>
<sheetData>
<row r="1" customFormat="false" ht="12.8" hidden="false"><c r="A1" s="0" t="s"><v>0</v></c><c r="B1" s="0" t="s"><v>1</v></c><c r="C1" s="0" t="s"><v>2</v></c><c r="D1" s="0" t="s"><v>3</v></c><c r="E1" s="0" t="s"><v>4</v></c><c r="F1" s="0" t="s"><v>5</v></c><c r="G1" s="0" t="s"><v>11</v></c></row>
<row r="2" customFormat="false" ht="12.8" hidden="false"><c r="A2" s="0" t="s"><v>6</v></c><c r="B2" s="0" t="s"><v>7</v></c><c r="C2" s="0" t="s"><v>8</v></c><c r="D2" s="0" t="n"><v>2.5</v></c><c r="E2" s="0" t="n"><f aca="false">ROUND(1990.4*1;1)</f><v>1990.4</v></c><c r="F2" s="1" t="n"><v>45662</v></c><c r="G2" s="0" t="b"><v>1</v></c></row>
<row r="3" customFormat="false" ht="12.8" hidden="false"><c r="A3" s="0" t="s"><v>9</v></c><c r="B3" s="0" t="str"><f aca="false">CONCATENATE("Jugo";" ";"naranja")</f><v>Jugo naranja</v></c><c r="C3" s="0" t="inlineStr"><is><t>Litro</t></is></c><c r="D3" s="2" t="n"><v>12</v></c><c r="E3" s="0" t="e"><f aca="false">1/0</f><v>#DIV/0!</v></c><c r="F3" s="1" t="n"><v>45662.75</v></c><c r="G3" s="0" t="b"><v>0</v></c></row>
</sheetData>
<pageMargins left="0.7875" right="0.7875" top="1.05277777777778" bottom="1.05277777777778" header="0.7875" footer="0.7875"/>
</worksheet>"""


# Text cells as a spreadsheet program stores them, escapes included (see the tests that read them).
ESCAPES = ["Caja 12_x000D_\nunidades", "Tab\tuno_x000B_", "_x005F_x000D_ literal", "Emoji _xD83D__xDE00_",
           "Mal _xZZ00_ _x12_ _xD83D_ _X000D_ _x000d_"]


def escribir_zip(out, partes, metodo=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(out, "w", metodo) as z:
        for nombre, texto in partes:
            z.writestr(nombre, texto)


def libro_minimo(out, hoja, metodo=zipfile.ZIP_DEFLATED):
    libro = LIBRO_LO.replace('<sheet name="Notas" sheetId="1" state="visible" r:id="rId3"/>', "")
    escribir_zip(out, [("[Content_Types].xml", TIPOS), ("_rels/.rels", RELS), ("xl/workbook.xml", libro),
                       ("xl/_rels/workbook.xml.rels", LIBRO_LO_RELS), ("xl/styles.xml", ESTILOS_LO),
                       ("xl/sharedStrings.xml", TEXTOS_LO), ("xl/worksheets/sheet2.xml", hoja)], metodo)


def hoja_con(filas):
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
            'spreadsheetml/2006/main"><sheetData>' + filas + "</sheetData></worksheet>")


def hacer(tipo, out):
    if tipo == "libreoffice":
        escribir_zip(out, [("[Content_Types].xml", TIPOS), ("_rels/.rels", RELS), ("xl/workbook.xml", LIBRO_LO),
                           ("xl/_rels/workbook.xml.rels", LIBRO_LO_RELS), ("xl/styles.xml", ESTILOS_LO),
                           ("xl/sharedStrings.xml", TEXTOS_LO), ("xl/worksheets/sheet1.xml", HOJA_LO_VACIA),
                           ("xl/worksheets/sheet2.xml", HOJA_LO)])
    elif tipo == "openpyxl":
        import openpyxl
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "Lista"
        ws.append(["Código", "Producto", "Stock", "Precio", "Vence", "Activo"])
        ws.append(["A-1", "Pan amasado", 2.5, 1990, datetime.date(2025, 1, 5), True])
        ws.append(["A-2", "Jugo naranja", 12, "=D2*2", datetime.datetime(2025, 1, 5, 18, 0), False])
        ws["E2"].number_format = "DD/MM/YYYY"
        ws["H5"] = "  nota  "
        wb.save(out)
    elif tipo == "sin_celdas":
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" s="1"/></row>'))
    elif tipo == "columna_xfd":
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c><c r="XFD1"><v>1</v></c></row>'))
    elif tipo == "fila_maxima":
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c></row>'
                                   '<row r="1048576"><c r="A1048576"><v>1</v></c></row>'))
    elif tipo == "formato_lejano":
        # Styled but empty cells far away (whole-row formatting) are not data.
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c><c r="XFD1" s="1"/></row>'
                                   '<row r="1048576" s="1"><c r="A1048576" s="1"/></row>'))
    elif tipo == "numero_enorme":
        libro_minimo(out, hoja_con('<row r="1"><c r="A1"><v>123456789012345678901234567890</v></c>'
                                   '<c r="B1"><v>-9223372036854775809</v></c><c r="C1"><v>1E+300</v></c></row>'))
    elif tipo == "dtd":
        hoja = ('<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa">]><worksheet xmlns="http://schemas.'
                'openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&a;'
                '</t></is></c></row></sheetData></worksheet>')
        libro_minimo(out, hoja)
    elif tipo == "bomba":
        # A small file whose sheet unpacks to far more than any product list.
        libro = LIBRO_LO.replace('<sheet name="Notas" sheetId="1" state="visible" r:id="rId3"/>', "")
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            for nombre, texto in [("[Content_Types].xml", TIPOS), ("_rels/.rels", RELS), ("xl/workbook.xml", libro),
                                  ("xl/_rels/workbook.xml.rels", LIBRO_LO_RELS), ("xl/styles.xml", ESTILOS_LO),
                                  ("xl/sharedStrings.xml", TEXTOS_LO)]:
                z.writestr(nombre, texto)
            with z.open("xl/worksheets/sheet2.xml", "w", force_zip64=True) as f:
                f.write(b'<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
                        b'2006/main"><sheetData>')
                bloque = b" " * (1 << 20)
                for _ in range(160):
                    f.write(bloque)
                f.write(b"</sheetData></worksheet>")
    elif tipo == "escapes_openpyxl":
        # openpyxl writes text as given, so these cells hold the escaped forms that a spreadsheet program
        # writes for control characters and for a literal "_x".
        import openpyxl
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.append(["Código", "Producto", "Precio"])
        for i, nombre in enumerate(ESCAPES):
            ws.append(["E%d" % (i + 1), nombre, 100])
        wb.save(out)
    elif tipo == "escapes_libreoffice":
        # The same escaped forms in rich-text runs of a shared text, in an inline text, and in the cached text
        # of a formula.
        textos = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.'
                  'openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
                  '<si><t>Producto</t></si>'
                  '<si><r><rPr><b val="true"/></rPr><t xml:space="preserve">Caja 12_x000D_</t></r>'
                  '<r><t xml:space="preserve">\nunidades_x000B_</t></r><rPh sb="0" eb="1"><t>_x000D_</t></rPh></si>'
                  '</sst>')
        hoja = hoja_con('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                        '<row r="2"><c r="A2" t="s"><v>1</v></c></row>'
                        '<row r="3"><c r="A3" t="inlineStr"><is><r><t>Tab_x0009_y _x005F_x000D_</t></r>'
                        '<r><t>_xD83D__xDE00_</t></r></is></c></row>'
                        '<row r="4"><c r="A4" t="str"><f>"a"</f><v>F_x000A_G</v></c></row>')
        libro = LIBRO_LO.replace('<sheet name="Notas" sheetId="1" state="visible" r:id="rId3"/>', "")
        escribir_zip(out, [("[Content_Types].xml", TIPOS), ("_rels/.rels", RELS), ("xl/workbook.xml", libro),
                           ("xl/_rels/workbook.xml.rels", LIBRO_LO_RELS), ("xl/styles.xml", ESTILOS_LO),
                           ("xl/sharedStrings.xml", textos), ("xl/worksheets/sheet2.xml", hoja)])
    elif tipo == "nota_lejana":
        import openpyxl
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.append(["Código", "Producto", "Precio"])
        for i in range(10):
            ws.append(["N%d" % (i + 1), "Producto %d" % (i + 1), 1000 + i])
        ws["Z150000"] = "revisado en marzo"
        wb.save(out)
    elif tipo == "lista_ancha":
        # As another system exports it: 90 000 rows of 25 columns, most of them not ours (and mostly empty, so
        # that the fixture is quick to build).
        import openpyxl
        wb = openpyxl.Workbook(write_only=True)
        ws = wb.create_sheet("Exportación")
        ws.append(["ID", "SKU", "Descripción"] + ["Campo %d" % i for i in range(4, 20)] + ["Precio venta", "Existencia"]
                  + ["Extra %d" % i for i in range(22, 26)])
        for n in range(1, 90001):
            ws.append([n, "S%05d" % n, "Artículo %d" % n] + [None] * 16 + [1000 + n % 500, n % 40]
                      + [None, None, None, n % 7])
        wb.save(out)
    elif tipo == "columna_iw":
        import openpyxl
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.append(["Código", "Producto", "Precio"])
        ws.append(["W1", "Pan", 1200])
        ws.append(["W2", "Leche", 990])
        ws["IW1"] = "nota"
        ws["XFD3"] = 7
        wb.save(out)
    elif tipo == "producto_fuera_de_limite":
        # A product below the last row read: refused as too large, never dropped without a word.
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>4</v></c></row>'
                                   '<row r="2"><c r="A2" t="inlineStr"><is><t>Pan</t></is></c><c r="B2"><v>5</v></c></row>'
                                   '<row r="200001"><c r="A200001" t="inlineStr"><is><t>Leche</t></is></c>'
                                   '<c r="B200001"><v>9</v></c></row>'))
    elif tipo == "fin_lejano":
        # A two-product list with a stray word at the sheet's last row.
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>4</v></c></row>'
                                   '<row r="2"><c r="A2" t="inlineStr"><is><t>Pan</t></is></c><c r="B2"><v>5</v></c></row>'
                                   '<row r="3"><c r="A3" t="inlineStr"><is><t>Leche</t></is></c><c r="B3"><v>9</v></c></row>'
                                   '<row r="1048576"><c r="A1048576" t="inlineStr"><is><t>fin</t></is></c></row>'))
    elif tipo == "lista_larga":
        # A list that really runs past the last row read: 200 001 products below the titles.
        filas = ['<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>4</v></c></row>']
        for n in range(2, 200003):
            filas.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>P%d</t></is></c><c r="B%d"><v>5</v></c></row>'
                         % (n, n, n, n))
        libro_minimo(out, hoja_con("".join(filas)))
    elif tipo == "foto_grande":
        # A one-product list carrying a 33 MB picture (stored as it is, as pictures barely compress).
        libro = LIBRO_LO.replace('<sheet name="Notas" sheetId="1" state="visible" r:id="rId3"/>', "")
        hoja = hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>4</v></c></row>'
                        '<row r="2"><c r="A2" t="inlineStr"><is><t>Pan</t></is></c><c r="B2"><v>5</v></c></row>')
        escribir_zip(out, [("[Content_Types].xml", TIPOS), ("_rels/.rels", RELS), ("xl/workbook.xml", libro),
                           ("xl/_rels/workbook.xml.rels", LIBRO_LO_RELS), ("xl/styles.xml", ESTILOS_LO),
                           ("xl/sharedStrings.xml", TEXTOS_LO), ("xl/worksheets/sheet2.xml", hoja)])
        with zipfile.ZipFile(out, "a", zipfile.ZIP_STORED) as z:
            z.writestr("xl/media/image1.png", os.urandom(33 << 20))
    elif tipo == "precio_en_iw":
        # The price title just past the last column read (IV).
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
                                   '<c r="IW1" t="inlineStr"><is><t>Precio</t></is></c></row>'
                                   '<row r="2"><c r="A2" t="inlineStr"><is><t>A1</t></is></c>'
                                   '<c r="B2" t="inlineStr"><is><t>Pan</t></is></c><c r="IW2"><v>5</v></c></row>'))
    elif tipo == "formula_tras_columna_ajena":
        # The price column comes after a column that no title maps; its cached value has decimals.
        libro_minimo(out, hoja_con('<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="inlineStr"><is><t>Notas'
                                   '</t></is></c><c r="C1" t="s"><v>4</v></c></row>'
                                   '<row r="2"><c r="A2" t="inlineStr"><is><t>Pan</t></is></c><c r="B2"><v>1</v></c>'
                                   '<c r="C2"><f>990.5*1</f><v>990.5</v></c></row>'))
    elif tipo == "cifrado":
        # What an office suite writes for a workbook with a password: an OLE compound file, not a ZIP.
        with open(out, "wb") as f:
            f.write(bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 4088)
    else:
        raise SystemExit("tipo desconocido: " + tipo)


def valor(c):
    v = c.value
    if v is None:
        return None
    if isinstance(v, bool):
        return {"b": v}
    if isinstance(v, int):
        return {"i": v}
    if isinstance(v, float):
        return {"f": v}
    if isinstance(v, (datetime.date, datetime.datetime)):
        return {"d": v.isoformat()}
    return {"s": str(v)}


def leer(ruta):
    import openpyxl
    wb = openpyxl.load_workbook(ruta)
    r = {"hojas": []}
    for ws in wb.worksheets:
        h = {"nombre": ws.title, "anchos": {}, "celdas": {}, "estilo": {}}
        for letra, dim in ws.column_dimensions.items():
            if dim.width is not None:
                h["anchos"][letra] = round(dim.width, 2)
        for fila in ws.iter_rows():
            for c in fila:
                v = valor(c)
                if v is not None:
                    h["celdas"][c.coordinate] = v
                    if c.row == 1:
                        relleno = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else None
                        h["estilo"][c.coordinate] = {"negrita": bool(c.font.b), "relleno": relleno}
        r["hojas"].append(h)
    print(json.dumps(r, ensure_ascii=False))


if __name__ == "__main__":
    if sys.argv[1] == "hacer":
        hacer(sys.argv[2], sys.argv[3])
    else:
        leer(sys.argv[2])
