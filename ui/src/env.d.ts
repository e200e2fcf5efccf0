/// <reference types="vite/client" />

// The program's version, taken from CMakeLists.txt at build time.
declare const __APP_VERSION__: string;
