// The process's teardown thread: a connection closed from one of its own callbacks cannot stop
// its pipeline (nor wait for its own queue) on that thread, so the work is handed here.
#pragma once

#include <functional>

namespace quorva {

// Runs the task on the teardown thread, started at first use. Tasks run one at a time, in order;
// at process exit the queued ones still run before the thread ends.
void desmontarDepois(std::function<void()> tarefa);

}  // namespace quorva
