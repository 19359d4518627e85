// Placeholder until system start-up lands.
