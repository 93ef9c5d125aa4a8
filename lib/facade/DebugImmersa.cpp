// Placeholder: built by the debug-facade work.
