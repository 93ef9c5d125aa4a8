// Placeholder: built by the transport work.
