-- Test-only stand-in for what a Supabase project already has before esquema.sql runs: the API roles, the
-- auth schema with its users and auth.uid(). Sessions and refresh tokens live here too, so that the HTTP
-- stand-in can be killed and started again without losing them.
create role anon nologin noinherit;
create role authenticated nologin noinherit;
create role service_role nologin noinherit bypassrls;
grant usage on schema public to anon, authenticated, service_role;

create schema auth;
grant usage on schema auth to anon, authenticated, service_role;

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique,
  clave_hash text not null,
  confirmado boolean not null default true,
  creado_en timestamptz not null default now()
);

create table auth.sesiones (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  access_token text not null unique,
  expira_en timestamptz not null,
  cerrada boolean not null default false
);

create table auth.refresh_tokens (
  token text primary key,
  sesion_id uuid not null references auth.sesiones (id) on delete cascade,
  revocado boolean not null default false,
  padre text  -- the token exchanged for this one
);

create function auth.uid() returns uuid
language sql stable
as $$
  select coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                  (nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub'))::uuid
$$;
grant execute on function auth.uid() to anon, authenticated, service_role;
