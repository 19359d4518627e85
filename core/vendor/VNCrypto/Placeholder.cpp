// Placeholder until the digests land.
