#pragma once

#include "platform/store/Model.h"

// The data model "Wendro": the tree of folders and tasks, sessions and auto-tracking rule sets.
//
// Versions:
//   1  the first layout, before the Jira integration;
//   2  Node.hasIntegrated, Node.issueId and Session.hasIntegrated (opening a version 1 store adds
//      them with their defaults: not integrated, no issue).
const platform::store::Model &wendroModel();
