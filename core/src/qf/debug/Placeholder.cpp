// Placeholder until the debug tools land.
