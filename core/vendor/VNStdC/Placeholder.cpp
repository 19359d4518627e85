// Placeholder until the portable C library lands.
