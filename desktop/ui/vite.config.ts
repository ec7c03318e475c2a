// Build of the page that the desktop shell embeds: one script, one stylesheet, the icon and the
// font files, nothing inlined (the window's content security policy refuses data: fonts and inline code).
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
  },
  test: {
    include: ["src/**/tests/*.test.ts", "src/**/tests/*.test.tsx", "tools/tests/*.test.mjs"],
    environment: "node",
  },
});
