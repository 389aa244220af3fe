/* The launcher's libraries carry no code: only their names and what they need. */
