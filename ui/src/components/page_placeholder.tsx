// What a page shows until its screen is built: its header with the title.
export function PagePlaceholder({ title }: { title: string }) {
  return (
    <section className="mx-auto w-full max-w-4xl px-8 py-6">
      <h1 className="text-2xl font-semibold tracking-tight text-stone-800">{title}</h1>
    </section>
  );
}
