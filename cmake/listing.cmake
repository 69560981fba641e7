# listing: filled in by the area's own work.
