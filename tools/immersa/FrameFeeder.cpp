// Placeholder: built by the automatic-colour work.
