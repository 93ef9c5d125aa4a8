// Placeholder: built by the effect-analysis work.
