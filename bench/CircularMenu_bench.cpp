// Filled in with its benchmark by the work on this path.
