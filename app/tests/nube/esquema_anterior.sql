-- Test fixture: nube/esquema.sql as shops ran it before the current version. The upgrade test loads this, fills
-- it through its own pos_sync, then loads the current nube/esquema.sql over it. Keep it as it was released.
-- Tarvo POS: lo que la tienda crea una vez en su proyecto Supabase (editor SQL, "Run").
-- Se puede ejecutar de nuevo sin perder datos: crea solo lo que falta y reemplaza las funciones.
--
-- La caja escribe únicamente a través de la función pos_sync, que aplica cada operación de su cola una sola
-- vez (por op_id) y responde con un recibo que nombra ese op_id. Las tablas solo se leen; nadie escribe en ellas
-- directamente. Un cajero puede enviar ventas (con sus líneas, su pago y lo que descuentan del stock) y abrir y
-- cerrar sus turnos; no puede cambiar productos ni clientes, eliminar ventas ni tocar un turno cerrado.

-- Rol de cada cuenta del proyecto: 'admin' o 'cajero'. Se llena a mano (ver LEEME.md).
create table if not exists public.perfiles (
  user_id uuid primary key references auth.users (id) on delete cascade,
  rol text not null check (rol in ('admin', 'cajero')),
  nombre text,
  creado_en timestamptz not null default now()
);

create table if not exists public.productos (
  id text primary key check (length(id) between 1 and 64),
  sku text not null check (length(sku) between 1 and 200),
  codigo_barras text,
  nombre text not null check (length(nombre) between 1 and 500),
  categoria text not null,
  unidad text not null check (length(unidad) between 1 and 60),
  precio bigint not null check (precio >= 0),
  stock_milesimas bigint not null default 0,
  stock_minimo_milesimas bigint not null default 0 check (stock_minimo_milesimas >= 0),
  activo boolean not null default true,
  tarvo_id uuid,
  actualizado_en timestamptz not null default now()
);

-- El precio de compra va aparte: solo un administrador lo puede leer.
-- El instante del stock que la nube tiene de cada producto: un valor más antiguo que llega tarde (una venta
-- apartada y reenviada) no lo hace retroceder.
alter table public.productos add column if not exists stock_en timestamptz;

create table if not exists public.productos_costos (
  producto_id text primary key references public.productos (id) on delete cascade,
  costo bigint not null check (costo >= 0),
  actualizado_en timestamptz not null default now()
);

create table if not exists public.clientes (
  id text primary key check (length(id) between 1 and 64),
  nombre text not null check (length(nombre) between 1 and 80),
  rut text,
  telefono text,
  activo boolean not null default true,
  tarvo_id uuid,
  actualizado_en timestamptz not null default now()
);

create table if not exists public.turnos (
  id text primary key check (length(id) between 1 and 64),
  numero bigint not null,
  estado text not null check (estado in ('abierto', 'cerrado')),
  abierto_en timestamptz not null,
  abierto_por text,
  fondo_inicial bigint not null check (fondo_inicial >= 0),
  cerrado_en timestamptz,
  cerrado_por text,
  efectivo_contado bigint,
  ventas_efectivo bigint,
  ventas_tarjeta bigint,
  ventas_transferencia bigint,
  numero_ventas bigint,
  efectivo_esperado bigint,
  diferencia bigint,
  ventas_pendientes bigint,
  tarvo_id uuid,
  actualizado_en timestamptz not null default now()
);

-- La cuenta que abrió el turno: con rol cajero solo esa cuenta lo puede cerrar.
alter table public.turnos add column if not exists cuenta_id uuid;

create table if not exists public.ventas (
  id text primary key check (length(id) between 1 and 64),
  folio bigint not null check (folio > 0),
  turno_id text,
  usuario_nombre text,
  confirmada_en timestamptz not null,
  subtotal bigint not null,
  ajuste_redondeo bigint not null default 0,
  total bigint not null,
  cliente_id text,
  cliente_nombre text,
  tarvo_id uuid,
  recibida_en timestamptz not null default now()
);
create index if not exists ventas_folio on public.ventas (folio desc);

create table if not exists public.venta_items (
  id text primary key,
  venta_id text not null references public.ventas (id) on delete cascade,
  orden integer not null,
  producto_id text not null,
  sku text not null,
  nombre text not null,
  unidad text not null,
  precio_unitario bigint not null,
  cantidad_milesimas bigint not null check (cantidad_milesimas > 0),
  total_linea bigint not null
);
create index if not exists venta_items_venta on public.venta_items (venta_id);

create table if not exists public.pagos (
  id text primary key,
  venta_id text not null unique references public.ventas (id) on delete cascade,
  medio text not null check (medio in ('efectivo', 'tarjeta', 'transferencia')),
  monto bigint not null,
  recibido bigint,
  vuelto bigint
);

create table if not exists public.movimientos_stock (
  id text primary key,
  producto_id text not null,
  tipo text not null check (tipo in ('venta', 'importacion', 'ajuste', 'alta')),
  delta_milesimas bigint not null,
  stock_anterior_milesimas bigint not null,
  stock_nuevo_milesimas bigint not null,
  origen text not null,
  referencia_id text,
  creado_en timestamptz not null,
  tarvo_id uuid
);
create index if not exists movimientos_producto on public.movimientos_stock (producto_id, creado_en);

-- Registro de cada operación aplicada: su op_id es lo que hace que un reenvío no se aplique dos veces.
create table if not exists public.operaciones (
  op_id uuid primary key,
  tipo text not null,
  tarvo_id uuid not null,
  creado_en timestamptz not null,
  recibido_en timestamptz not null default now(),
  usuario_id uuid,
  payload jsonb not null
);

-- ---------------------------------------------------------------------------------------------------------
-- Funciones.

create or replace function public.mi_rol() returns text
language sql stable security definer set search_path = public, pg_temp
as $$
  select rol from public.perfiles where user_id = auth.uid()
$$;

-- Lectura de campos del JSON de la caja. Un campo que falta o es de otro tipo es un dato malo (clase 22):
-- la caja aparta esa operación en vez de trabarse con ella.
create or replace function public._pos_campo(j jsonb, k text, tipo text, obligatorio boolean) returns jsonb
language plpgsql immutable set search_path = public, pg_temp
as $$
declare
  v jsonb := j -> k;
begin
  if j is null or jsonb_typeof(j) <> 'object' then
    raise exception using errcode = '22023', message = format('Se esperaba un objeto con el campo «%s».', k);
  end if;
  if v is null or jsonb_typeof(v) = 'null' then
    if obligatorio then
      raise exception using errcode = '22023', message = format('Falta el campo «%s».', k);
    end if;
    return null;
  end if;
  if jsonb_typeof(v) <> tipo then
    raise exception using errcode = '22023', message = format('El campo «%s» debe ser %s.', k, tipo);
  end if;
  return v;
end;
$$;

create or replace function public._pos_texto(j jsonb, k text, obligatorio boolean default true) returns text
language sql immutable set search_path = public, pg_temp
as $$ select public._pos_campo(j, k, 'string', obligatorio) #>> '{}' $$;

create or replace function public._pos_entero(j jsonb, k text, obligatorio boolean default true) returns bigint
language plpgsql immutable set search_path = public, pg_temp
as $$
declare
  n numeric := (public._pos_campo(j, k, 'number', obligatorio) #>> '{}')::numeric;
begin
  if n is not null and n <> trunc(n) then
    raise exception using errcode = '22023', message = format('El campo «%s» debe ser un número entero.', k);
  end if;
  return n::bigint;
end;
$$;

create or replace function public._pos_booleano(j jsonb, k text, obligatorio boolean default true) returns boolean
language sql immutable set search_path = public, pg_temp
as $$ select (public._pos_campo(j, k, 'boolean', obligatorio) #>> '{}')::boolean $$;

create or replace function public._pos_instante(j jsonb, k text, obligatorio boolean default true) returns timestamptz
language sql immutable set search_path = public, pg_temp
as $$ select public._pos_texto(j, k, obligatorio)::timestamptz $$;

-- Límites de una operación: más que esto no lo manda una caja, y aplicarlo tomaría más que el tiempo que el
-- proyecto da a cada llamada (la operación trabaría la cola para siempre). Se rechaza como dato malo (clase 22).
create or replace function public._pos_limites() returns table (bytes integer, lineas integer)
language sql immutable set search_path = public, pg_temp
as $$ select 2097152, 2000 $$;

-- Una lista del JSON (o nada), con a lo más el máximo de elementos de una operación.
create or replace function public._pos_lista(j jsonb, k text, obligatorio boolean) returns jsonb
language plpgsql immutable set search_path = public, pg_temp
as $$
declare
  v jsonb := public._pos_campo(j, k, 'array', obligatorio);
  v_max integer := (select lineas from public._pos_limites());
begin
  if v is not null and jsonb_array_length(v) > v_max then
    raise exception using errcode = '22023',
      message = format('El campo «%s» trae %s elementos; la nube acepta hasta %s por operación.', k,
                       jsonb_array_length(v), v_max);
  end if;
  return v;
end;
$$;

-- Las versiones anteriores de estas funciones tenían otros argumentos.
drop function if exists public._pos_movimiento(jsonb, uuid);
drop function if exists public._pos_movimientos(jsonb, uuid);

-- Un movimiento de stock: se guarda una vez (por su id). El stock del producto queda como quedó en la caja, salvo
-- que la nube ya tenga un valor más nuevo. Con `relativo` (rol cajero) el stock solo se mueve en el delta del
-- movimiento, nunca a un valor que la caja diga.
create or replace function public._pos_movimiento(m jsonb, tarvo uuid, relativo boolean) returns void
language plpgsql set search_path = public, pg_temp
as $$
declare
  v_producto text := public._pos_texto(m, 'producto_id');
  v_delta bigint := public._pos_entero(m, 'delta_milesimas');
  v_nuevo bigint := public._pos_entero(m, 'stock_nuevo_milesimas');
  v_en timestamptz := public._pos_instante(m, 'creado_en');
begin
  insert into public.movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas,
    stock_nuevo_milesimas, origen, referencia_id, creado_en, tarvo_id)
  values (public._pos_texto(m, 'id'), v_producto, public._pos_texto(m, 'tipo'), v_delta,
    public._pos_entero(m, 'stock_anterior_milesimas'), v_nuevo, public._pos_texto(m, 'origen'),
    public._pos_texto(m, 'referencia_id', false), v_en, tarvo)
  on conflict (id) do nothing;
  if found then
    update public.productos
    set stock_milesimas = case when relativo then stock_milesimas + v_delta else v_nuevo end,
        stock_en = v_en, actualizado_en = now()
    where id = v_producto and (stock_en is null or stock_en <= v_en);
  end if;
end;
$$;

create or replace function public._pos_movimientos(lista jsonb, tarvo uuid, relativo boolean) returns void
language plpgsql set search_path = public, pg_temp
as $$
declare
  m jsonb;
begin
  if lista is null then
    return;
  end if;
  for m in select value from jsonb_array_elements(lista) loop
    perform public._pos_movimiento(m, tarvo, relativo);
  end loop;
end;
$$;

-- Lo que una cuenta con rol cajero no puede hacer. Clase 42 como un permiso, pero la caja aparta la operación
-- (tras sus reintentos) en vez de detener la cola: lo demás sigue llegando, y la operación vuelve a probar cada
-- hora por si la caja se conecta después con una cuenta admin.
create or replace function public._pos_prohibido(mensaje text) returns void
language plpgsql volatile set search_path = public, pg_temp
as $$
begin
  raise exception using errcode = '42T01', message = mensaje;
end;
$$;

-- Con rol cajero una venta solo descuenta lo que vendió: cada movimiento es de tipo «venta», de un producto de
-- sus líneas y por la cantidad de una línea (cada línea a lo más una vez).
create or replace function public._pos_revisar_movimientos_cajero(items jsonb, lista jsonb) returns void
language plpgsql stable set search_path = public, pg_temp
as $$
declare
  m jsonb;
begin
  if lista is null then
    return;
  end if;
  for m in select value from jsonb_array_elements(lista) loop
    if jsonb_typeof(m) <> 'object' or m ->> 'tipo' is distinct from 'venta' then
      perform public._pos_prohibido('Con rol cajero solo se aceptan movimientos de stock de tipo venta.');
    end if;
  end loop;
  if exists (
    with mov as (
      select value ->> 'producto_id' as producto, -(value ->> 'delta_milesimas')::numeric as cantidad, count(*) as n
      from jsonb_array_elements(lista) group by 1, 2),
    lin as (
      select value ->> 'producto_id' as producto, (value ->> 'cantidad_milesimas')::numeric as cantidad, count(*) as n
      from jsonb_array_elements(items) group by 1, 2)
    select 1 from mov left join lin on lin.producto = mov.producto and lin.cantidad = mov.cantidad
    where mov.producto is null or mov.cantidad is null or lin.n is null or mov.n > lin.n) then
    perform public._pos_prohibido(
      'Con rol cajero cada movimiento de stock de una venta debe descontar lo de una de sus líneas.');
  end if;
end;
$$;

-- Antes pos_sync no respondía nada, y "create or replace" no cambia el tipo de resultado de una función.
do $$
begin
  if (select prorettype from pg_proc where oid = to_regprocedure('public.pos_sync(jsonb)')) = 'void'::regtype then
    drop function public.pos_sync(jsonb);
  end if;
end;
$$;

-- Aplica una operación de la cola de la caja. Idempotente: un op_id ya aplicado no hace nada. Responde con un
-- recibo, {"op_id": …, "ya_aplicada": …}: la caja cuenta la operación como entregada solo al recibirlo.
-- Errores: 42501 sin permiso (la caja espera una cuenta admin), 42T01 prohibido al rol cajero y clases 22 y 23
-- datos malos (la caja los aparta).
create or replace function public.pos_sync(op jsonb) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_rol text := public.mi_rol();
  v_cajero boolean := v_rol is distinct from 'admin';
  v_op uuid;
  v_tipo text;
  v_tarvo uuid;
  v_recibo jsonb;
  v_bytes integer;
  d jsonb;
  x jsonb;
  it jsonb;
  v_id text;
  v_turno record;
begin
  if v_rol is null then
    raise exception using errcode = '42501',
      message = 'El usuario no tiene un rol asignado (cajero o admin) en la tabla perfiles.';
  end if;
  if op is null or jsonb_typeof(op) <> 'object' then
    raise exception using errcode = '22023', message = 'La operación debe ser un objeto JSON.';
  end if;
  v_bytes := octet_length(op::text);
  if v_bytes > (select bytes from public._pos_limites()) then
    raise exception using errcode = '22023',
      message = format('La operación ocupa %s bytes; la nube acepta hasta %s.', v_bytes,
                       (select bytes from public._pos_limites()));
  end if;
  v_tipo := public._pos_texto(op, 'tipo');
  if v_tipo not in ('producto', 'venta', 'turno', 'cliente') then
    raise exception using errcode = '22023', message = format('Tipo de operación desconocido: %s.', v_tipo);
  end if;
  if v_tipo in ('producto', 'cliente') and v_cajero then
    raise exception using errcode = '42501',
      message = format('Solo un administrador puede cambiar %s.', case v_tipo when 'producto' then 'productos' else 'clientes' end);
  end if;
  v_op := public._pos_texto(op, 'op_id')::uuid;
  v_tarvo := public._pos_texto(op, 'tarvo_id')::uuid;
  d := public._pos_campo(op, 'datos', 'object', true);

  insert into public.operaciones (op_id, tipo, tarvo_id, creado_en, usuario_id, payload)
  values (v_op, v_tipo, v_tarvo, public._pos_instante(op, 'creado_en'), auth.uid(), op)
  on conflict (op_id) do nothing;
  if not found then
    -- ya aplicada: la caja la reenvió porque no alcanzó a anotar la respuesta
    return jsonb_build_object('op_id', v_op, 'ya_aplicada', true);
  end if;
  v_recibo := jsonb_build_object('op_id', v_op, 'ya_aplicada', false);

  if v_tipo = 'producto' then
    x := public._pos_campo(d, 'producto', 'object', true);
    v_id := public._pos_texto(x, 'id');
    if coalesce(public._pos_booleano(d, 'eliminado', false), false) then
      delete from public.productos where id = v_id;
      return v_recibo;
    end if;
    -- El stock que trae la fila es el de la caja cuando la guardó (el instante de la operación).
    insert into public.productos (id, sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas,
      stock_minimo_milesimas, activo, tarvo_id, actualizado_en, stock_en)
    values (v_id, public._pos_texto(x, 'sku'), public._pos_texto(x, 'codigo_barras', false), public._pos_texto(x, 'nombre'),
      public._pos_texto(x, 'categoria'), public._pos_texto(x, 'unidad'), public._pos_entero(x, 'precio'),
      public._pos_entero(x, 'stock_milesimas'), public._pos_entero(x, 'stock_minimo_milesimas'),
      public._pos_booleano(x, 'activo'), v_tarvo, now(), public._pos_instante(op, 'creado_en'))
    on conflict (id) do update set sku = excluded.sku, codigo_barras = excluded.codigo_barras, nombre = excluded.nombre,
      categoria = excluded.categoria, unidad = excluded.unidad, precio = excluded.precio,
      stock_milesimas = case when productos.stock_en is null or productos.stock_en <= excluded.stock_en
                             then excluded.stock_milesimas else productos.stock_milesimas end,
      stock_en = greatest(productos.stock_en, excluded.stock_en),
      stock_minimo_milesimas = excluded.stock_minimo_milesimas,
      activo = excluded.activo, tarvo_id = excluded.tarvo_id, actualizado_en = excluded.actualizado_en;
    if public._pos_entero(x, 'costo', false) is null then
      delete from public.productos_costos where producto_id = v_id;
    else
      insert into public.productos_costos (producto_id, costo) values (v_id, public._pos_entero(x, 'costo', false))
      on conflict (producto_id) do update set costo = excluded.costo, actualizado_en = now();
    end if;
    x := d -> 'movimiento';
    if x is not null and jsonb_typeof(x) <> 'null' then
      perform public._pos_movimiento(x, v_tarvo, false);
    end if;

  elsif v_tipo = 'venta' then
    x := public._pos_campo(d, 'venta', 'object', true);
    v_id := public._pos_texto(x, 'id');
    if coalesce(public._pos_booleano(d, 'eliminada', false), false) then
      if v_cajero then
        perform public._pos_prohibido('Solo un administrador puede eliminar ventas.');
      end if;
      delete from public.ventas where id = v_id;
      perform public._pos_movimientos(public._pos_lista(d, 'movimientos', false), v_tarvo, false);
      return v_recibo;
    end if;
    it := public._pos_lista(d, 'items', true);
    if v_cajero then
      perform public._pos_revisar_movimientos_cajero(it, public._pos_lista(d, 'movimientos', false));
    end if;
    insert into public.ventas (id, folio, turno_id, usuario_nombre, confirmada_en, subtotal, ajuste_redondeo, total,
      cliente_id, cliente_nombre, tarvo_id)
    values (v_id, public._pos_entero(x, 'folio'), public._pos_texto(x, 'turno_id', false),
      public._pos_texto(x, 'usuario_nombre', false), public._pos_instante(x, 'confirmada_en'),
      public._pos_entero(x, 'subtotal'), public._pos_entero(x, 'ajuste_redondeo'), public._pos_entero(x, 'total'),
      public._pos_texto(x, 'cliente_id', false), public._pos_texto(x, 'cliente_nombre', false), v_tarvo)
    on conflict (id) do nothing;
    if not found then
      return v_recibo;  -- la venta ya estaba: una venta confirmada no cambia
    end if;
    for x in select value from jsonb_array_elements(it) loop
      insert into public.venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, precio_unitario,
        cantidad_milesimas, total_linea)
      values (public._pos_texto(x, 'id'), v_id, public._pos_entero(x, 'orden'), public._pos_texto(x, 'producto_id'),
        public._pos_texto(x, 'sku'), public._pos_texto(x, 'nombre'), public._pos_texto(x, 'unidad'),
        public._pos_entero(x, 'precio_unitario'), public._pos_entero(x, 'cantidad_milesimas'),
        public._pos_entero(x, 'total_linea'));
    end loop;
    x := public._pos_campo(d, 'pago', 'object', true);
    insert into public.pagos (id, venta_id, medio, monto, recibido, vuelto)
    values (public._pos_texto(x, 'id'), v_id, public._pos_texto(x, 'medio'), public._pos_entero(x, 'monto'),
      public._pos_entero(x, 'recibido', false), public._pos_entero(x, 'vuelto', false));
    perform public._pos_movimientos(public._pos_lista(d, 'movimientos', false), v_tarvo, v_cajero);

  elsif v_tipo = 'turno' then
    x := public._pos_campo(d, 'turno', 'object', true);
    v_id := public._pos_texto(x, 'id');
    if v_cajero then
      select estado, cuenta_id, tarvo_id into v_turno from public.turnos where id = v_id for update;
      if found and v_turno.estado = 'cerrado' then
        perform public._pos_prohibido('Con rol cajero no se puede cambiar un turno cerrado.');
      end if;
      if found and not (v_turno.cuenta_id is not distinct from auth.uid()
                        or (v_turno.cuenta_id is null and v_turno.tarvo_id is not distinct from v_tarvo)) then
        perform public._pos_prohibido('Con rol cajero solo se pueden abrir y cerrar los turnos propios.');
      end if;
    end if;
    insert into public.turnos (id, numero, estado, abierto_en, abierto_por, fondo_inicial, cerrado_en, cerrado_por,
      efectivo_contado, ventas_efectivo, ventas_tarjeta, ventas_transferencia, numero_ventas, efectivo_esperado,
      diferencia, ventas_pendientes, tarvo_id, actualizado_en, cuenta_id)
    values (v_id, public._pos_entero(x, 'numero'), public._pos_texto(x, 'estado'),
      public._pos_instante(x, 'abierto_en'), public._pos_texto(x, 'abierto_por', false), public._pos_entero(x, 'fondo_inicial'),
      public._pos_instante(x, 'cerrado_en', false), public._pos_texto(x, 'cerrado_por', false),
      public._pos_entero(x, 'efectivo_contado', false), public._pos_entero(x, 'ventas_efectivo', false),
      public._pos_entero(x, 'ventas_tarjeta', false), public._pos_entero(x, 'ventas_transferencia', false),
      public._pos_entero(x, 'numero_ventas', false), public._pos_entero(x, 'efectivo_esperado', false),
      public._pos_entero(x, 'diferencia', false), public._pos_entero(d, 'ventas_pendientes', false), v_tarvo, now(),
      auth.uid())
    on conflict (id) do update set numero = excluded.numero, estado = excluded.estado, abierto_en = excluded.abierto_en,
      abierto_por = excluded.abierto_por, fondo_inicial = excluded.fondo_inicial, cerrado_en = excluded.cerrado_en,
      cerrado_por = excluded.cerrado_por, efectivo_contado = excluded.efectivo_contado,
      ventas_efectivo = excluded.ventas_efectivo, ventas_tarjeta = excluded.ventas_tarjeta,
      ventas_transferencia = excluded.ventas_transferencia, numero_ventas = excluded.numero_ventas,
      efectivo_esperado = excluded.efectivo_esperado, diferencia = excluded.diferencia,
      ventas_pendientes = excluded.ventas_pendientes, tarvo_id = excluded.tarvo_id, actualizado_en = excluded.actualizado_en;

  else  -- cliente
    x := public._pos_campo(d, 'cliente', 'object', true);
    v_id := public._pos_texto(x, 'id');
    if coalesce(public._pos_booleano(d, 'eliminado', false), false) then
      delete from public.clientes where id = v_id;
      return v_recibo;
    end if;
    insert into public.clientes (id, nombre, rut, telefono, activo, tarvo_id, actualizado_en)
    values (v_id, public._pos_texto(x, 'nombre'), public._pos_texto(x, 'rut', false), public._pos_texto(x, 'telefono', false),
      public._pos_booleano(x, 'activo'), v_tarvo, now())
    on conflict (id) do update set nombre = excluded.nombre, rut = excluded.rut, telefono = excluded.telefono,
      activo = excluded.activo, tarvo_id = excluded.tarvo_id, actualizado_en = excluded.actualizado_en;
  end if;
  return v_recibo;
end;
$$;

-- ---------------------------------------------------------------------------------------------------------
-- Permisos: las tablas se leen con un rol asignado; se escribe solo mediante pos_sync.

revoke all on function public.mi_rol() from public, anon;
revoke all on function public.pos_sync(jsonb) from public, anon;
revoke all on function public._pos_campo(jsonb, text, text, boolean) from public, anon, authenticated;
revoke all on function public._pos_texto(jsonb, text, boolean) from public, anon, authenticated;
revoke all on function public._pos_entero(jsonb, text, boolean) from public, anon, authenticated;
revoke all on function public._pos_booleano(jsonb, text, boolean) from public, anon, authenticated;
revoke all on function public._pos_instante(jsonb, text, boolean) from public, anon, authenticated;
revoke all on function public._pos_limites() from public, anon, authenticated;
revoke all on function public._pos_lista(jsonb, text, boolean) from public, anon, authenticated;
revoke all on function public._pos_movimiento(jsonb, uuid, boolean) from public, anon, authenticated;
revoke all on function public._pos_movimientos(jsonb, uuid, boolean) from public, anon, authenticated;
revoke all on function public._pos_prohibido(text) from public, anon, authenticated;
revoke all on function public._pos_revisar_movimientos_cajero(jsonb, jsonb) from public, anon, authenticated;
grant execute on function public.mi_rol() to authenticated;
grant execute on function public.pos_sync(jsonb) to authenticated;

do $$
declare
  t text;
begin
  foreach t in array array['perfiles', 'productos', 'productos_costos', 'clientes', 'turnos', 'ventas',
                           'venta_items', 'pagos', 'movimientos_stock', 'operaciones'] loop
    execute format('alter table public.%I enable row level security', t);
    execute format('revoke all on table public.%I from public, anon, authenticated', t);
    execute format('grant select on table public.%I to authenticated', t);
  end loop;
end;
$$;

-- "(select …)": el rol se consulta una vez por consulta y no una vez por fila (una planilla de un año de ventas
-- terminaría antes del límite de tiempo del proyecto).
drop policy if exists perfiles_propio on public.perfiles;
create policy perfiles_propio on public.perfiles for select to authenticated
  using (user_id = (select auth.uid()) or (select public.mi_rol()) = 'admin');

drop policy if exists lectura on public.productos;
create policy lectura on public.productos for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.clientes;
create policy lectura on public.clientes for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.turnos;
create policy lectura on public.turnos for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.ventas;
create policy lectura on public.ventas for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.venta_items;
create policy lectura on public.venta_items for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.pagos;
create policy lectura on public.pagos for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.movimientos_stock;
create policy lectura on public.movimientos_stock for select to authenticated using ((select public.mi_rol()) is not null);
drop policy if exists lectura on public.productos_costos;
create policy lectura on public.productos_costos for select to authenticated using ((select public.mi_rol()) = 'admin');
drop policy if exists lectura on public.operaciones;
create policy lectura on public.operaciones for select to authenticated using ((select public.mi_rol()) = 'admin');
