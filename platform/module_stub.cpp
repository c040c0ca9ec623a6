// The loadable module is edfx20_core linked whole; this file only gives the target a source.
