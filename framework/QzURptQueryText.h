#pragma once
// Lookups of report management and the item picker on the framework's database connection.

// The group of the main data owner (the one without an owner id of its own) under the same parent owner as
// `groupId`, all validity ends open. No such row: the Variant cast error of a Null to an integer.
int GetMainDataOwnerGroup(int groupId);
