#pragma once
// What the sales library adds to the shared frame when it loads and unloads:
// its own search dialog on the second connection.
#include <sqlite3.h>

namespace vendas {

// The shared start-up, then F_PesquisaGlobalXE (owned by the application); once.
void CriaObjetosGlobais();
// The hand-over of the shared frame, after the start-up above.
void DBSync(sqlite3* hostHandle);
// Frees the sales search dialog, then everything the shared start-up made.
void LibExit();

}  // namespace vendas
