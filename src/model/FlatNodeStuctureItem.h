#pragma once

class Node;

// One row of the flattened node tree that folder and task pickers show.
struct FlatNodeStuctureItem
{
    int level = 0;            // 0 for the top level of the listing
    Node *node = nullptr;     // a folder or a task
    bool hasChildren = false; // a folder whose own listing below it is not empty
};
