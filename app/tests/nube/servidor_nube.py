#!/usr/bin/python3
"""Test peer for the till's cloud sync: a throw-away PostgreSQL 15 cluster and a small HTTP stand-in that
speaks Supabase's auth and PostgREST wire format by running the real SQL of nube/esquema.sql.

  servidor_nube.py cluster --auth A.sql --esquema E.sql
      initdb + start on a private unix socket (no TCP), load both scripts, print "LISTO <socket dir>", then
      wait for stdin to close (the test ended or died) and remove the cluster.
      Prints "NO_DISPONIBLE <why>" and exits 3 when PostgreSQL cannot run here at all.
  servidor_nube.py http --socket DIR --clave-anon K [--puerto P] [--expira-s S] [--morir-tras N]
                       [--retraso-ms M] [--fallas F1,F2,...] [--falla-siempre F] [--espera-falla-ms M] [--registro]
      serve on 127.0.0.1, print "PUERTO <p>". --morir-tras N kills the process right after the N-th
      pos_sync call was committed, before it answers (a server lost in the middle of a batch);
      --retraso-ms makes every RPC wait first; --registro prints one line per answer.
      --fallas gives the successive pos_sync calls one network fault each, in arrival order (see FALLAS;
      "ninguna" serves one call normally); the calls after the list are served normally, or each with the fault
      of --falla-siempre for as long as this process runs (a test that wants a fault met drives the till until it
      was, however Qt resends or the calls of a batch interleave, then restarts the stand-in without it). A late
      answer waits until the till hangs up (at most --espera-falla-ms). Every fault served prints "FALLA <name>".
      --fallas-en lecturas gives them to the table reads instead, --fallas-en refresco to the session
      refreshes. --limitar-ingresos answers every password sign-in as over the rate limit.
  servidor_nube.py usuario --socket DIR --correo C --clave K [--rol admin|cajero] [--sin-confirmar]
  servidor_nube.py sql --socket DIR "SQL"        one statement as the owner; prints the rows as JSON

Runs with Debian's /usr/bin/python3 and python3-psycopg2.
"""
import argparse
import hashlib
import http.server
import json
import os
import pwd
import re
import secrets
import select
import shutil
import socket
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import psycopg2
import psycopg2.extras
from psycopg2 import sql

PG_BIN = "/usr/lib/postgresql/15/bin"
IDENT = re.compile(r"^[a-z_][a-z0-9_]{0,62}$")


_salida = threading.Lock()


def decir(linea):
    """One whole line on stdout: the handler threads print at once, and print() may split a line."""
    with _salida:
        sys.stdout.write(linea + "\n")
        sys.stdout.flush()


# The waits of the stand-in are the tests' one ceiling (pruebas/esperar.h, 120 s): on a busy machine a slow
# PostgreSQL is no fault of the till, and a stand-in that gives up early fails or skips a test for nothing.
LIMITE_S = 120
# Creating and starting the cluster is the heaviest step: on a machine at load 75 (8 cores) initdb alone took
# over two minutes. A hang guard only.
LIMITE_CLUSTER_S = 900


def conectar(socket_dir):
    return psycopg2.connect(host=socket_dir, dbname="postgres", user="postgres", connect_timeout=LIMITE_S)


# ----------------------------------------------------------------------------------------------- cluster

def como_postgres(cmd):
    if os.geteuid() == 0:
        return ["runuser", "-u", "postgres", "--"] + cmd
    return cmd


def cmd_cluster(a):
    if not os.path.exists(os.path.join(PG_BIN, "initdb")):
        print("NO_DISPONIBLE falta PostgreSQL 15 (%s)" % PG_BIN, flush=True)
        return 3
    if os.geteuid() == 0:
        try:
            pw = pwd.getpwnam("postgres")
        except KeyError:
            print("NO_DISPONIBLE no existe el usuario postgres", flush=True)
            return 3
        if shutil.which("runuser") is None:
            print("NO_DISPONIBLE falta runuser", flush=True)
            return 3
    raiz = tempfile.mkdtemp(prefix="tarvo-pg-")
    datos = os.path.join(raiz, "datos")
    sock = os.path.join(raiz, "sock")
    os.mkdir(sock, 0o700)
    if os.geteuid() == 0:
        for p in (raiz, sock):
            os.chown(p, pw.pw_uid, pw.pw_gid)
    os.chmod(raiz, 0o700)
    iniciado = False
    try:
        r = subprocess.run(como_postgres([os.path.join(PG_BIN, "initdb"), "-D", datos, "-U", "postgres",
                                          "--auth-local=trust", "--auth-host=reject", "-E", "UTF8",
                                          "--locale=C", "--no-sync"]),
                           capture_output=True, text=True, timeout=LIMITE_CLUSTER_S)
        if r.returncode != 0:
            print("NO_DISPONIBLE initdb falló: " + (r.stderr or r.stdout).strip().replace("\n", " "), flush=True)
            return 3
        opciones = "-c listen_addresses='' -c unix_socket_directories='%s' -c fsync=off " \
                   "-c synchronous_commit=off -c full_page_writes=off -c max_connections=60" % sock
        r = subprocess.run(como_postgres([os.path.join(PG_BIN, "pg_ctl"), "-D", datos, "-w", "-t", str(LIMITE_CLUSTER_S),
                                          "-l", os.path.join(raiz, "registro.txt"), "-o", opciones, "start"]),
                           capture_output=True, text=True, timeout=LIMITE_CLUSTER_S + 30)
        if r.returncode != 0:
            registro = ""
            try:
                with open(os.path.join(raiz, "registro.txt")) as f:
                    registro = f.read()
            except OSError:
                pass
            print("NO_DISPONIBLE PostgreSQL no partió: " + (r.stderr + registro).strip().replace("\n", " "),
                  flush=True)
            return 3
        iniciado = True
        con = conectar(sock)
        con.autocommit = True
        with con.cursor() as c:
            for ruta in (a.auth, a.esquema):
                with open(ruta, encoding="utf-8") as f:
                    c.execute(f.read())
        con.close()
        print("LISTO " + sock, flush=True)
        # Stay until the test closes our stdin (also when it crashes).
        while sys.stdin.buffer.read(4096):
            pass
        return 0
    except Exception as e:  # schema errors are failures, not a reason to skip
        print("ERROR " + str(e).replace("\n", " "), flush=True)
        return 1
    finally:
        if iniciado:
            subprocess.run(como_postgres([os.path.join(PG_BIN, "pg_ctl"), "-D", datos, "-m", "immediate",
                                          "-w", "stop"]), capture_output=True, timeout=LIMITE_S)
        shutil.rmtree(raiz, ignore_errors=True)


# ----------------------------------------------------------------------------------------------- users

def hash_clave(clave, sal=None):
    sal = sal or secrets.token_hex(8)
    h = hashlib.pbkdf2_hmac("sha256", clave.encode(), sal.encode(), 1000).hex()
    return "pbkdf2$%s$%s" % (sal, h)


def clave_correcta(clave, guardada):
    try:
        _, sal, _ = guardada.split("$")
    except ValueError:
        return False
    return secrets.compare_digest(hash_clave(clave, sal), guardada)


def cmd_usuario(a):
    con = conectar(a.socket)
    with con, con.cursor() as c:
        c.execute("insert into auth.users (email, clave_hash, confirmado) values (%s, %s, %s) returning id",
                  (a.correo.lower(), hash_clave(a.clave), not a.sin_confirmar))
        uid = c.fetchone()[0]
        if a.rol:
            c.execute("insert into public.perfiles (user_id, rol) values (%s, %s)", (uid, a.rol))
    print(uid)
    return 0


def cmd_sql(a):
    con = conectar(a.socket)
    con.autocommit = True
    with con.cursor() as c:
        c.execute(a.sentencia)
        filas = c.fetchall() if c.description else []
    print(json.dumps(filas, default=str))
    return 0


# ----------------------------------------------------------------------------------------------- http

def estado_postgrest(codigo, anonimo):
    """HTTP status that PostgREST gives to a PostgreSQL error code."""
    if codigo == "42501":
        return 401 if anonimo else 403
    fijos = {"23503": 409, "23505": 409, "25006": 405, "P0001": 400, "42883": 404, "42P01": 404}
    if codigo in fijos:
        return fijos[codigo]
    clases = {"08": 503, "09": 500, "0L": 403, "0P": 403, "25": 500, "28": 403, "2D": 500, "38": 500,
              "39": 500, "3B": 500, "40": 500, "53": 503, "54": 413, "55": 500, "57": 500, "58": 500,
              "F0": 500, "HV": 500, "P0": 500, "XX": 500}
    return clases.get((codigo or "")[:2], 400)


# Network faults for pos_sync calls: name -> (when, what). "antes": the call is not applied; "despues": it is
# committed first. What the till sees: a reset connection, a status with a body, or an answer too late.
HTML_502 = "<html><head><title>502 Bad Gateway</title></head><body><center>502 Bad Gateway</center></body></html>"
FALLAS = {
    "corte_pedido": ("pedido", "cortar", None, None),           # reset while the request body is on the wire
    "corte_antes": ("antes", "cortar", None, None),              # reset before the server applies it
    "500_html": ("antes", 500, "<html><body>Internal Server Error</body></html>", "text/html"),
    "500_vacio": ("antes", 500, "", None),
    "502_html": ("antes", 502, HTML_502, "text/html"),
    "503_vacio": ("antes", 503, "", None),
    "504_html": ("antes", 504, "<html><body>504 Gateway Time-out</body></html>", "text/html"),
    "500_pg": ("antes", 500, {"code": "57014", "details": None, "hint": None,
                              "message": "canceling statement due to statement timeout"}, None),
    "503_pgrst": ("antes", 503, {"code": "PGRST000", "details": "connection refused", "hint": None,
                                 "message": "Could not connect with the database due to an incorrect db-uri or due "
                                            "to the PostgreSQL service not running."}, None),
    "504_pgrst": ("antes", 504, {"code": "PGRST003", "details": None, "hint": None,
                                 "message": "Timed out acquiring connection from connection pool."}, None),
    "200_html": ("antes", 200, "<html><body>Inicia sesión en la red Wi-Fi</body></html>", "text/html"),
    "200_vacio": ("antes", 200, "", None),                       # a proxy's empty "200": never reached the server
    "200_otro": ("antes", 200, {"op_id": "00000000-0000-4000-8000-000000000000", "ya_aplicada": False}, None),
    "lenta": ("antes", "tarde", None, None),                     # applied only after the till gave up waiting
    "perdida": ("despues", "cortar", None, None),                # applied, the answer lost
    "cortada": ("despues", "cortada", None, None),               # applied, the answer cut short
    "502_tras": ("despues", 502, HTML_502, "text/html"),         # applied, a gateway answers for it
    "200_vacio_tras": ("despues", 200, "", None),                # applied, the receipt replaced by nothing
    "504_pgrst_tras": ("despues", 504, {"code": "PGRST003", "details": None, "hint": None,
                                       "message": "Timed out acquiring connection from connection pool."}, None),
    "tarde": ("despues", "tarde", None, None),                   # applied, answered after the till's time-out
}


class Servidor(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Manejador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    cfg = None  # set by cmd_http

    def log_message(self, *args):
        pass

    # -- answers
    def responder(self, estado, cuerpo=None, texto=None, tipo=None, cortar_en=None):
        if self.cfg.registro:
            decir("PEDIDO %s %s %d" % (self.command, self.path, estado))
        datos = b""
        if texto is not None:
            datos = texto.encode()
        elif cuerpo is not None:
            datos = json.dumps(cuerpo).encode()
        try:
            self.send_response(estado)
            if datos:
                self.send_header("Content-Type", (tipo or "application/json") + "; charset=utf-8")
            self.send_header("Content-Length", str(len(datos)))
            self.end_headers()
            if cortar_en is not None:
                # The promised length never arrives: the connection ends in the middle of the body.
                self.wfile.write(datos[:cortar_en])
                return self.cortar()
            self.wfile.write(datos)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the till stopped waiting

    def esperar_que_cuelgue(self):
        """Holds the answer until the till closes the connection (it gave up waiting), however long that takes
        on a busy machine; --espera-falla-ms only bounds a till that never gives up."""
        fin = time.monotonic() + self.cfg.espera_falla_ms / 1000.0
        while (resto := fin - time.monotonic()) > 0:
            legible, _, _ = select.select([self.connection], [], [], resto)
            if not legible:
                continue
            try:
                if not self.connection.recv(1, socket.MSG_PEEK):
                    return  # closed by the till
            except OSError:
                return  # reset by the till
            return  # the till sent more: it is not waiting for this answer either

    def cortar(self):
        """Resets the connection (RST, not an orderly close)."""
        self.close_connection = True
        try:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            os.close(self.connection.detach())
        except OSError:
            pass

    def fallar(self, nombre, texto='{"aplicada": true, "operacion": "pos_sync"}'):
        """Serves fault `nombre` instead of the real answer (`texto`)."""
        _, que, cuerpo, tipo = FALLAS[nombre]
        decir("FALLA %s" % nombre)
        if que == "cortar":
            return self.cortar()
        if que == "tarde":
            self.esperar_que_cuelgue()
            return None  # the caller goes on: applies and answers to a till that stopped waiting
        if que == "cortada":
            return self.responder(200, texto=texto, cortar_en=len(texto.encode()) // 2)
        if isinstance(cuerpo, dict):
            return self.responder(que, cuerpo)
        return self.responder(que, texto=cuerpo, tipo=tipo)


    def error_auth(self, estado, codigo, msg):
        self.responder(estado, {"code": estado, "error_code": codigo, "msg": msg})

    def error_rest(self, estado, codigo, mensaje, detalles=None, pista=None):
        self.responder(estado, {"code": codigo, "details": detalles, "hint": pista, "message": mensaje})

    def cuerpo_json(self):
        n = int(self.headers.get("Content-Length") or 0)
        crudo = self.rfile.read(n) if n else b""
        return json.loads(crudo.decode()) if crudo else None

    def clave_valida(self):
        if self.headers.get("apikey") != self.cfg.clave_anon:
            self.responder(401, {"message": "Invalid API key",
                                 "hint": "Double check your Supabase `anon` or `service_role` API key."})
            return False
        return True

    def portador(self):
        h = self.headers.get("Authorization") or ""
        return h[7:].strip() if h.startswith("Bearer ") else None

    # -- routing
    def do_POST(self):
        ruta = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(ruta.query)
        falla = self.cfg.siguiente_falla() if self.cfg.fallas_en == "rpc" and ruta.path == "/rest/v1/rpc/pos_sync" \
            else None
        if falla and FALLAS[falla][0] == "pedido":
            decir("FALLA %s" % falla)
            return self.cortar()  # the body is still unread
        if not self.clave_valida():
            return
        try:
            if ruta.path == "/auth/v1/token":
                tipo = q.get("grant_type", [""])[0]
                falla = self.cfg.siguiente_falla() if self.cfg.fallas_en == "refresco" and tipo == "refresh_token" \
                    else None
                return self.token(tipo, falla)
            if ruta.path == "/auth/v1/logout":
                return self.logout()
            if ruta.path.startswith("/rest/v1/rpc/"):
                return self.rpc(ruta.path[len("/rest/v1/rpc/"):], falla)
            self.responder(404, {"message": "no route"})
        except (ValueError, json.JSONDecodeError) as e:
            self.error_rest(400, "PGRST102", "Empty or invalid json", str(e))

    def do_GET(self):
        ruta = urllib.parse.urlsplit(self.path)
        if not self.clave_valida():
            return
        if ruta.path.startswith("/rest/v1/"):
            falla = self.cfg.siguiente_falla() if self.cfg.fallas_en == "lecturas" else None
            return self.leer(ruta.path[len("/rest/v1/"):], urllib.parse.parse_qs(ruta.query), falla)
        self.responder(404, {"message": "no route"})

    # -- auth
    def nueva_sesion(self, c, uid, sesion_id=None, padre=None, refresco=None):
        """A new access token for the session; a new refresh token too unless `refresco` (the active one) is
        handed back again."""
        acceso = secrets.token_urlsafe(32)
        nuevo = refresco is None
        refresco = refresco or secrets.token_urlsafe(24)
        expira = int(time.time()) + self.cfg.expira_s
        if sesion_id is None:
            c.execute("insert into auth.sesiones (user_id, access_token, expira_en) "
                      "values (%s, %s, to_timestamp(%s)) returning id", (uid, acceso, expira))
            sesion_id = c.fetchone()[0]
        else:
            c.execute("update auth.sesiones set access_token = %s, expira_en = to_timestamp(%s) where id = %s",
                      (acceso, expira, sesion_id))
        if nuevo:
            c.execute("insert into auth.refresh_tokens (token, sesion_id, padre) values (%s, %s, %s)",
                      (refresco, sesion_id, padre))
        c.execute("select email from auth.users where id = %s", (uid,))
        correo = c.fetchone()[0]
        return {"access_token": acceso, "token_type": "bearer", "expires_in": self.cfg.expira_s,
                "expires_at": expira, "refresh_token": refresco,
                "user": {"id": str(uid), "aud": "authenticated", "role": "authenticated", "email": correo}}

    def token(self, tipo, falla=None):
        cuerpo = self.cuerpo_json() or {}
        con = self.cfg.tomar()
        try:
            with con, con.cursor() as c:
                if tipo == "password":
                    correo, clave = cuerpo.get("email"), cuerpo.get("password")
                    if not isinstance(correo, str) or not isinstance(clave, str) or not correo or not clave:
                        return self.error_auth(400, "validation_failed", "missing email or phone")
                    if self.cfg.limitar_ingresos:
                        return self.error_auth(429, "over_request_rate_limit", "Request rate limit reached")
                    c.execute("select id, clave_hash, confirmado from auth.users where email = %s", (correo.lower(),))
                    fila = c.fetchone()
                    if not fila or not clave_correcta(clave, fila[1]):
                        return self.error_auth(400, "invalid_credentials", "Invalid login credentials")
                    if not fila[2]:
                        return self.error_auth(400, "email_not_confirmed", "Email not confirmed")
                    return self.responder(200, self.nueva_sesion(c, fila[0]))
                if tipo == "refresh_token":
                    token = cuerpo.get("refresh_token")
                    c.execute("select r.revocado, s.id, s.user_id, s.cerrada from auth.refresh_tokens r "
                              "join auth.sesiones s on s.id = r.sesion_id where r.token = %s for update",
                              (token if isinstance(token, str) else "",))
                    fila = c.fetchone()
                    if not fila or fila[3]:
                        return self.error_auth(400, "refresh_token_not_found",
                                               "Invalid Refresh Token: Refresh Token Not Found")
                    if falla and FALLAS[falla][0] != "despues":
                        self.fallar(falla)
                        if FALLAS[falla][1] != "tarde":
                            return None
                    if fila[0]:
                        # As Supabase's auth server does: the parent of the active token is the answer of a
                        # refresh that never reached the client, which gets the active token again.
                        c.execute("select token from auth.refresh_tokens where padre = %s and sesion_id = %s "
                                  "and not revocado", (token, fila[1]))
                        activo = c.fetchone()
                        if not activo:
                            return self.error_auth(400, "refresh_token_already_used",
                                                   "Invalid Refresh Token: Already Used")
                        sesion = self.nueva_sesion(c, fila[2], fila[1], refresco=activo[0])
                    else:
                        c.execute("update auth.refresh_tokens set revocado = true where token = %s", (token,))
                        sesion = self.nueva_sesion(c, fila[2], fila[1], padre=token)
                    con.commit()
                    if falla:  # committed: the answer is what goes wrong
                        self.fallar(falla, json.dumps(sesion))
                        if FALLAS[falla][1] != "tarde":
                            return None
                    return self.responder(200, sesion)
                return self.error_auth(400, "validation_failed", "unsupported_grant_type")
        finally:
            self.cfg.devolver(con)

    def logout(self):
        token = self.portador()
        con = self.cfg.tomar()
        try:
            with con, con.cursor() as c:
                # As the auth server does: signing out needs a valid access token; an expired one is refused
                # and the session (its refresh token) stays alive.
                c.execute("select 1 from auth.sesiones where access_token = %s and expira_en < now()", (token or "",))
                if c.fetchone():
                    return self.error_auth(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, "
                                                           "token has invalid claims: token is expired")
                c.execute("update auth.sesiones set cerrada = true where access_token = %s and not cerrada "
                          "returning id", (token or "",))
                if not c.fetchone():
                    return self.error_auth(403, "session_not_found",
                                           "Session from session_id claim in JWT does not exist")
                return self.responder(204)
        finally:
            self.cfg.devolver(con)

    # -- rest
    def usuario_de(self, c):
        """(anonymous?, user id) for the request's bearer token, or None after answering 401."""
        token = self.portador()
        if token is None or token == self.cfg.clave_anon:
            return (True, None)
        c.execute("select user_id, expira_en < now(), cerrada from auth.sesiones where access_token = %s",
                  (token,))
        fila = c.fetchone()
        if not fila or fila[2]:
            self.error_rest(401, "PGRST301", "JWT could not be decoded")
            return None
        if fila[1]:
            self.error_rest(401, "PGRST303", "JWT expired")
            return None
        return (False, fila[0])

    def como_usuario(self, c, quien):
        anonimo, uid = quien
        if anonimo:
            c.execute("set local role anon")
        else:
            c.execute("set local role authenticated")
            c.execute("select set_config('request.jwt.claims', %s, true)",
                      (json.dumps({"sub": str(uid), "role": "authenticated"}),))

    def responder_error_pg(self, e, anonimo):
        d = e.diag
        self.error_rest(estado_postgrest(e.pgcode, anonimo), e.pgcode, d.message_primary or str(e),
                        d.message_detail, d.message_hint)

    def rpc(self, funcion, falla=None):
        args = self.cuerpo_json() or {}
        if not IDENT.match(funcion) or not isinstance(args, dict) or not all(IDENT.match(k) for k in args):
            return self.error_rest(404, "PGRST202", "Could not find the function public.%s in the schema cache"
                                   % funcion[:60])
        if self.cfg.retraso_ms:
            if self.cfg.registro:
                decir("LLEGO %s %s" % (self.command, self.path))  # the test may now act while the answer waits
            time.sleep(self.cfg.retraso_ms / 1000.0)
        if falla and FALLAS[falla][0] == "antes":
            self.fallar(falla)
            if FALLAS[falla][1] != "tarde":
                return
        con = self.cfg.tomar()
        try:
            c = con.cursor()
            quien = self.usuario_de(c)
            if quien is None:
                return
            c.execute("select p.proargnames, p.proargtypes::regtype[]::text[], p.prorettype::regtype::text "
                      "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                      "where n.nspname = 'public' and p.proname = %s", (funcion,))
            firmas = [f for f in c.fetchall() if sorted(f[0] or []) == sorted(args)]
            if not firmas:
                con.rollback()
                return self.error_rest(404, "PGRST202", "Could not find the function public.%s(%s) in the schema "
                                       "cache" % (funcion, ", ".join(sorted(args))))
            nombres, tipos, retorno = firmas[0]
            partes, valores = [], []
            for nombre, tipo in zip(nombres or [], tipos):
                v = args[nombre]
                partes.append(sql.SQL("{} => %s::" + tipo).format(sql.Identifier(nombre)))
                valores.append(json.dumps(v) if tipo in ("json", "jsonb") or not isinstance(v, str) else v)
            plantilla = "select {}({})" if retorno == "void" else "select to_jsonb({}({}))"
            consulta = sql.SQL(plantilla).format(sql.Identifier("public", funcion),
                                                                 sql.SQL(", ").join(partes))
            try:
                self.como_usuario(c, quien)
                c.execute(consulta, valores)
                resultado = c.fetchone()[0]
                con.commit()
            except psycopg2.Error as e:
                con.rollback()
                return self.responder_error_pg(e, quien[0])
            if funcion == "pos_sync":
                self.cfg.contar_aplicada()
            if falla and FALLAS[falla][0] == "despues":
                self.fallar(falla)
                if FALLAS[falla][1] != "tarde":
                    return
            if retorno == "void":
                return self.responder(204)
            self.responder(200, texto=json.dumps(resultado))
        finally:
            self.cfg.devolver(con)

    def leer(self, tabla, q, falla=None):
        if falla and FALLAS[falla][0] != "despues":
            self.fallar(falla)  # a read has no body to cut: "pedido" resets like "antes"
            if FALLAS[falla][1] != "tarde":
                return
        if not IDENT.match(tabla):
            return self.error_rest(404, "PGRST205", "Could not find the table 'public.%s' in the schema cache"
                                   % tabla[:60])
        con = self.cfg.tomar()
        try:
            c = con.cursor()
            quien = self.usuario_de(c)
            if quien is None:
                return
            c.execute("select 1 from pg_class k join pg_namespace n on n.oid = k.relnamespace "
                      "where n.nspname = 'public' and k.relname = %s and k.relkind in ('r', 'v', 'p')", (tabla,))
            if not c.fetchone():
                con.rollback()
                return self.error_rest(404, "PGRST205", "Could not find the table 'public.%s' in the schema cache"
                                       % tabla, None, None)
            columnas = q.get("select", ["*"])[0]
            if columnas == "*":
                lista = sql.SQL("*")
            else:
                nombres = columnas.split(",")
                if not all(IDENT.match(n) for n in nombres):
                    return self.error_rest(400, "PGRST100", "failed to parse select parameter (%s)" % columnas)
                lista = sql.SQL(", ").join(sql.Identifier(n) for n in nombres)
            orden = sql.SQL("")
            if "order" in q:
                m = re.match(r"^([a-z_][a-z0-9_]*)(?:\.(asc|desc))?(?:\.(nullsfirst|nullslast))?$", q["order"][0])
                if not m:
                    return self.error_rest(400, "PGRST100", "failed to parse order (%s)" % q["order"][0])
                orden = sql.SQL(" order by {} {} {}").format(
                    sql.Identifier(m.group(1)), sql.SQL((m.group(2) or "asc")),
                    sql.SQL("nulls first" if m.group(3) == "nullsfirst" else "nulls last" if m.group(3) else ""))
            try:
                limite = int(q["limit"][0]) if "limit" in q else None
                desde = int(q["offset"][0]) if "offset" in q else 0
            except ValueError:
                return self.error_rest(400, "PGRST100", "failed to parse limit/offset")
            consulta = sql.SQL("select coalesce(json_agg(t), '[]'::json)::text from (select {} from {}{}{}{}) t").format(
                lista, sql.Identifier("public", tabla), orden,
                sql.SQL(" offset %s"), sql.SQL(" limit %s") if limite is not None else sql.SQL(""))
            valores = [desde] + ([limite] if limite is not None else [])
            try:
                self.como_usuario(c, quien)
                c.execute(consulta, valores)
                texto = c.fetchone()[0]
                con.commit()
            except psycopg2.Error as e:
                con.rollback()
                return self.responder_error_pg(e, quien[0])
            if falla:
                self.fallar(falla, texto)
                if FALLAS[falla][1] != "tarde":
                    return
            self.responder(200, texto=texto)
        finally:
            self.cfg.devolver(con)


class Config:
    def __init__(self, a):
        self.socket = a.socket
        self.clave_anon = a.clave_anon
        self.expira_s = a.expira_s
        self.morir_tras = a.morir_tras
        self.retraso_ms = a.retraso_ms
        self.registro = a.registro
        self.espera_falla_ms = a.espera_falla_ms
        self.limitar_ingresos = a.limitar_ingresos
        self.fallas_en = a.fallas_en
        self._fallas = [f for f in (a.fallas or "").split(",") if f]
        self._siempre = a.falla_siempre
        for f in self._fallas + ([self._siempre] if self._siempre else []):
            if f not in FALLAS and f != "ninguna":
                raise SystemExit("falla desconocida: " + f)
        self._n = 0
        self._lock = threading.Lock()
        self._libres = []

    # Connections are kept between requests: opening one starts a server process, which costs more than
    # most requests. A returned connection is rolled back first, which also ends its request's local role and
    # claims.
    def tomar(self):
        with self._lock:
            if self._libres:
                return self._libres.pop()
        return conectar(self.socket)

    def devolver(self, con):
        try:
            if not con.closed:
                con.rollback()
        except psycopg2.Error:
            con.close()
            return
        if con.closed:
            return
        with self._lock:
            self._libres.append(con)

    def siguiente_falla(self):
        with self._lock:
            f = self._fallas.pop(0) if self._fallas else self._siempre
        return None if f == "ninguna" else f

    def contar_aplicada(self):
        with self._lock:
            self._n += 1
            if self.morir_tras and self._n >= self.morir_tras:
                os._exit(9)  # committed, never answered


def cmd_http(a):
    Manejador.cfg = Config(a)
    srv = Servidor(("127.0.0.1", a.puerto), Manejador)
    print("PUERTO %d" % srv.server_address[1], flush=True)

    def vigilar():
        while sys.stdin.buffer.read(4096):
            pass
        os._exit(0)

    threading.Thread(target=vigilar, daemon=True).start()
    srv.serve_forever()


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="orden", required=True)
    c = sub.add_parser("cluster")
    c.add_argument("--auth", required=True)
    c.add_argument("--esquema", required=True)
    h = sub.add_parser("http")
    h.add_argument("--socket", required=True)
    h.add_argument("--clave-anon", required=True)
    h.add_argument("--puerto", type=int, default=0)
    h.add_argument("--expira-s", type=int, default=3600)
    h.add_argument("--morir-tras", type=int, default=0)
    h.add_argument("--retraso-ms", type=int, default=0)
    h.add_argument("--fallas", default="")
    h.add_argument("--falla-siempre", default=None, help="the fault of every call after the --fallas list")
    h.add_argument("--fallas-en", choices=["rpc", "lecturas", "refresco"], default="rpc")
    h.add_argument("--espera-falla-ms", type=int, default=3000)
    h.add_argument("--registro", action="store_true", help='print "PEDIDO <method> <path> <status>" per answer')
    h.add_argument("--limitar-ingresos", action="store_true", help="every password sign-in is over the rate limit")
    u = sub.add_parser("usuario")
    u.add_argument("--socket", required=True)
    u.add_argument("--correo", required=True)
    u.add_argument("--clave", required=True)
    u.add_argument("--rol", choices=["admin", "cajero"])
    u.add_argument("--sin-confirmar", action="store_true", help="the e-mail is not confirmed yet")
    s = sub.add_parser("sql")
    s.add_argument("--socket", required=True)
    s.add_argument("sentencia")
    a = p.parse_args()
    return {"cluster": cmd_cluster, "http": cmd_http, "usuario": cmd_usuario, "sql": cmd_sql}[a.orden](a)


if __name__ == "__main__":
    sys.exit(main())
