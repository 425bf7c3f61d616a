/* The host program's version block, shared by the Win32 resource script and the Linux host (which hands the same
   names to Qt, where the app's folder locator finds them). Plain macros: the resource compiler reads this too. */
#pragma once

#define TARVO_PRODUCTO "Tarvo POS"
#define TARVO_DESCRIPCION "Tarvo POS"
#define TARVO_NOMBRE_INTERNO "tarvo"
#define TARVO_ARCHIVO_ORIGINAL "tarvo.exe"
#define TARVO_VERSION_TEXTO "1.0.0+1"
#define TARVO_VERSION_NUMEROS 1, 0, 0, 1

/* The maker's company name is a build setting (it names the per-user data folder). */
#ifndef TARVO_EMPRESA
#define TARVO_EMPRESA "Tarvo"
#endif
