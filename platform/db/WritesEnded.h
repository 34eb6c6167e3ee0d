#pragma once
// A call made once a commit or a rollback left no connection of the module
// holding a write transaction (the messages a save held for the end of the
// outermost transaction are shown then).
namespace db {

// One hook per module; null removes it.
void SetOnWritesEnded(void (*hook)());

}  // namespace db
