import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The program's version has one source: the project() line of the top CMakeLists.txt.
function programVersion(): string {
  const cmake = readFileSync(fileURLToPath(new URL("../CMakeLists.txt", import.meta.url)), "utf8");
  const match = /project\(\s*kelmora\s+VERSION\s+([0-9][0-9A-Za-z.+-]*)/.exec(cmake);
  if (!match) throw new Error("No project(kelmora VERSION ...) line in CMakeLists.txt");
  return match[1];
}

export default defineConfig({
  plugins: [react(), tailwindcss()],
  // "@/…" is ui/src/…, in the page, its tests and the type checker alike.
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  define: { __APP_VERSION__: JSON.stringify(programVersion()) },
  // The development server of the desktop configuration.
  server: { port: 1420, strictPort: true },
  // The emoji picker's chunk (its data set) is about 500 kB; it is loaded only when first opened.
  build: { outDir: "dist", emptyOutDir: true, chunkSizeWarningLimit: 600 },
  test: { include: ["src/**/*.test.{ts,tsx}"], environment: "node" },
});
